// AI actions: the registry in its order with its names, the kinds' interface
// answers, the rate rule, the weighted skill choice, validity of every kind,
// the hooks at work on a controller, embedded actions and round trips
// through XML.

#include "battle/BattleAIAction.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "../tables/TableTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/RandomSource.h"
#include "battle/BattleManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "tables/KDXFactory.h"
#include "unit/BattleUnitTestSupport.h"
#include "subject/QMSkillSubject.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"

namespace battleaiaction_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using table_test_support::LogHas;
using table_test_support::ParseGuid;
using table_test_support::StartLogCapture;
using table_test_support::StopLogCapture;
using table_test_support::TakeLog;
using namespace Tessarine;

typedef KDXFactoryT<unsigned long long, BattleAIAction> ActionFactory;

// The same GUID is spelled out in the XML texts below; the two must stay equal.
const char* const kSkillGuid = "5C000002-0000-0000-0000-000000000002";

// A record of the kind read from an element's text.
template <class Kind>
REF<Kind> Read(const std::string& element) {
    // The record starts with its constructor's values, such as Rate 1000, and the load then
    // overwrites them. A parse failure is reported but does not stop the test.
    REF<Kind> record;
    record.CreateInstance();
    XmlParse doc;
    EXPECT_TRUE(doc.Parse(element.c_str(), static_cast<unsigned long>(element.size()))) << element;
    // Mode 1 loads the record from the document; Write passes 0 to store it.
    record->SerializeXml(doc, 1);
    return record;
}

// The record written into an element "a" and the element's text.
std::string Write(BattleAIAction& action) {
    // The record fills the document's keys and children first, and the document is then printed
    // into a memory file. The string is built with an explicit length, so the buffer needs no
    // terminator. If the file does not open, the result is an empty string.
    XmlParse doc;
    doc.m_NameText.name = XString("a");
    action.SerializeXml(doc, 0);
    VMemFile file;
    if (!file.Open(nullptr, 0)) return std::string();
    doc.Write(file, 0);
    return std::string(reinterpret_cast<const char*>(file.GetMemory()),
                       static_cast<size_t>(file.GetLength()));
}

// Returns the stored rates, which after a load are running totals: weights 300 and 700 come back
// as 300 and 1000.
std::vector<uint32_t> Weights(const BattleAIAction_Skill& skill) {
    std::vector<uint32_t> out;
    for (const SkillChooseRate& c : skill.Skills) out.push_back(c.Rate);
    return out;
}

// Builds the record directly, without the registry, so it also works for
// BattleAIAction_MoveLocation, which is not registered.
template <class Kind>
REF<Kind> Make() {
    REF<Kind> r;
    r.CreateInstance();
    return r;
}

// A time of 0 gives an invalid action, which the Multi tests use as their bad part. The returned
// REF takes its own reference before the local one lets go.
REF<BattleAIAction> IdolOf(uint32_t ms) {
    REF<BattleAIAction_Idol> idol = Make<BattleAIAction_Idol>();
    idol->Idol = ms;
    return REF<BattleAIAction>(idol.get());
}

class BattleAIActionLog : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration comes before the capture starts, so the log holds just what the test body
        // causes.
        BattleAIAction::RegisterActions();
        StartLogCapture();
    }
    void TearDown() override { StopLogCapture(); }
};

}  // namespace battleaiaction_test

using namespace battleaiaction_test;

// ---- registry ----

TEST_F(BattleAIActionLog, RegistryListsTheFiveKindsInOrderOnceEach) {
    // A second registration pass changes nothing.
    BattleAIAction::RegisterActions();
    struct Expected {
        unsigned long long id;
        const char* name;
    };
    // The order counts, because entries are compared by position. The names are compared byte by
    // byte, so this file's encoding must agree with that of the registered names.
    const Expected expected[] = {
        {0x49817A5A528B3E11ULL, "组合"},     {0x47BB23BF528B2F44ULL, "移动"}, {0x2A55D1F2528B2AEFULL, "躲避"},
        {0xAD8B5F3C528B3A23ULL, "释放技能"}, {0x43B03AB65295744BULL, "发呆"},
    };
    const auto& regs = ActionFactory::GetInstance()->GetRegistrations();
    // Stops the test on a mismatch, since the loop indexes both lists with one counter. Five
    // entries after two registration passes show that repeats are ignored.
    ASSERT_EQ(regs.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < regs.size(); ++i) {
        EXPECT_EQ(regs[i].first, expected[i].id) << i;
        EXPECT_STREQ(regs[i].second, expected[i].name) << i;
        REF<BattleAIAction> made = BattleAIAction::CreateAction(expected[i].id);
        ASSERT_TRUE(made) << i;
        // A null out pointer only asks the question and takes no reference, which is why the count
        // is still 1 two lines on.
        EXPECT_TRUE(made->QueryInterface(expected[i].id, nullptr)) << i;
        EXPECT_EQ(BattleAIAction::KindClassID(made), expected[i].id) << i;
        EXPECT_EQ(made->GetRefCount(), 1) << i;
        // Created in code: always acts; the record base stays empty.
        EXPECT_EQ(made->Rate, 1000) << i;
        EXPECT_EQ(made->ID, 0u) << i;
    }
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(BattleAIActionLog, UnknownAndUnregisteredIdsCreateNothingWithOneLogLine) {
    // MoveLocation has a class id but is not in the registry, so asking for it fails like any
    // unknown number.
    const unsigned long long ids[] = {0ULL, 12345ULL, BattleAIAction_MoveLocation::CLASS_ID};
    for (unsigned long long id : ids) {
        // Empties the log, so the single line checked below belongs to this id.
        TakeLog();
        EXPECT_FALSE(BattleAIAction::CreateAction(id)) << id;
        const std::vector<std::string> log = TakeLog();
        ASSERT_EQ(log.size(), 1u) << id;
        EXPECT_NE(log[0].find(std::to_string(id)), std::string::npos) << log[0];
    }
}

TEST(BattleAIActionKinds, EachKindAnswersItsOwnIdAndZeroOnly) {
    // The raw pointers come from temporaries that live until the end of the statement; by then the
    // vector's own references keep the records alive.
    std::vector<REF<BattleAIAction>> kinds = {
        Make<BattleAIAction_Multi>().get(), Make<BattleAIAction_Move>().get(),
        Make<BattleAIAction_Dodge>().get(), Make<BattleAIAction_Skill>().get(),
        Make<BattleAIAction_Idol>().get(),  Make<BattleAIAction_MoveLocation>().get(),
    };
    const unsigned long long ids[] = {
        BattleAIAction_Multi::CLASS_ID, BattleAIAction_Move::CLASS_ID, BattleAIAction_Dodge::CLASS_ID,
        BattleAIAction_Skill::CLASS_ID, BattleAIAction_Idol::CLASS_ID, BattleAIAction_MoveLocation::CLASS_ID,
    };
    for (size_t k = 0; k < kinds.size(); ++k) {
        BattleAIAction* action = kinds[k];
        EXPECT_EQ(BattleAIAction::KindClassID(action), ids[k]) << k;
        for (size_t j = 0; j < kinds.size(); ++j) {
            // Starts as a non-null marker, so the refusal check passes only if QueryInterface
            // really writes null.
            void* out = reinterpret_cast<void*>(1);
            const bool answered = action->QueryInterface(ids[j], &out);
            EXPECT_EQ(answered, j == k) << k << "/" << j;
            if (answered) {
                EXPECT_EQ(out, static_cast<void*>(action));
                // The list's reference and the answer's.
                EXPECT_EQ(action->GetRefCount(), 2);
                // A positive answer adds a reference that the caller must give back.
                action->Release();
            } else {
                EXPECT_EQ(out, nullptr);
            }
        }
        // Id 0 works as a question for the common base: all six kinds answer it with themselves.
        void* out = nullptr;
        ASSERT_TRUE(action->QueryInterface(0, &out)) << k;
        EXPECT_EQ(out, static_cast<void*>(action));
        action->Release();
    }
}

// ---- rate ----

TEST(BattleAIActionRate, RateIsZeroWhenReadWithoutTheKey) {
    // A record built in code acts always, with Rate 1000. A load writes 0 when the key is missing,
    // so an action in a file without Rate never passes its roll.
    EXPECT_EQ(Make<BattleAIAction_Idol>()->Rate, 1000);
    EXPECT_EQ(Read<BattleAIAction_Idol>("<a Idol=\"5\"/>")->Rate, 0);
    EXPECT_EQ(Read<BattleAIAction_Idol>("<a Rate=\"250\" Idol=\"5\"/>")->Rate, 250);
    // Made by the registry (zero-filled, then constructed) and then read.
    BattleAIAction::RegisterActions();
    REF<BattleAIAction> made = BattleAIAction::CreateAction(BattleAIAction_Dodge::CLASS_ID);
    ASSERT_TRUE(made);
    XmlParse doc;
    ASSERT_TRUE(doc.Parse("<a Idol=\"3\"/>", static_cast<unsigned long>(-1)));
    made->SerializeXml(doc, 1);
    EXPECT_EQ(made->Rate, 0);
}

TEST(BattleAIActionRate, RollPassesWhenTheDrawModThousandIsBelowRate) {
    // The roll passes when draw % 1000 is less than Rate. With Rate 250 a draw of 1249 gives 249
    // and passes, while 1250 gives 250 and fails. Rate 1500 cannot fail, as the remainder is at
    // most 999, and -5 cannot pass on a draw of 0.
    struct Case {
        int rate;
        int draw;
        bool passes;
    } const cases[] = {
        {0, 0, false},      {1000, 999, true}, {250, 249, true},  {250, 250, false},
        {250, 1250, false}, {250, 1249, true}, {1500, 999, true}, {-5, 0, false},
    };
    for (const Case& c : cases) {
        REF<BattleAIAction_Idol> idol = Make<BattleAIAction_Idol>();
        idol->Rate = c.rate;
        // The script feeds fixed numbers to the random source and counts their use. A roll takes
        // one number even when the rate already settles the result, so the sequence of later draws
        // does not depend on rates.
        KDX::ScopedRandomScript script({c.draw});
        EXPECT_EQ(idol->Roll(), c.passes) << c.rate << " " << c.draw;
        EXPECT_EQ(script.Used(), 1u);
    }
}

// ---- weighted skill choice ----

TEST(BattleAIActionSkillChoice, ZeroWeightsAreDroppedAndTheRestMadeCumulative) {
    // Of the four entries, one has weight 0 and one has no Rate, which reads as 0; both are
    // dropped. The remaining 300 and 700 become the totals 300 and 1000, and the last total is the
    // whole weight.
    REF<BattleAIAction_Skill> skill = Read<BattleAIAction_Skill>(
        "<a Rate=\"1000\"><skill Index=\"4\" Rate=\"0\"/><skill "
        "Skill=\"5C000002-0000-0000-0000-000000000002\""
        " Rate=\"300\"/><skill Index=\"2\" Rate=\"700\"/><skill Index=\"9\"/></a>");
    ASSERT_EQ(Weights(*skill), (std::vector<uint32_t>{300, 1000}));
    EXPECT_EQ(skill->Skills[0].Skill, ParseGuid(kSkillGuid));
    // An entry that names its skill by Index keeps the null GUID.
    EXPECT_EQ(skill->Skills[1].Skill, _GUID());
    EXPECT_EQ(skill->Skills[1].Index, 2u);
    EXPECT_EQ(skill->TotalWeight(), 1000u);
    EXPECT_TRUE(skill->IsValid());

    // Loading again starts from an empty list.
    XmlParse doc;
    ASSERT_TRUE(doc.Parse("<a><skill Index=\"1\" Rate=\"50\"/></a>", static_cast<unsigned long>(-1)));
    skill->SerializeXml(doc, 1);
    // If the old entries were kept, the list would read 300, 1000, 1050.
    EXPECT_EQ(Weights(*skill), (std::vector<uint32_t>{50}));
}

TEST(BattleAIActionSkillChoice, PickTakesTheFirstEntryNotBelowTheDraw) {
    // The pick is the first entry whose running total is at least the draw. With totals 300 and
    // 1000, draws 0 to 300 take entry 0 and 301 to 1000 take entry 1; anything above finds no
    // entry and gives -1.
    REF<BattleAIAction_Skill> skill = Read<BattleAIAction_Skill>(
        "<a><skill Index=\"1\" Rate=\"300\"/><skill Index=\"2\" Rate=\"700\"/></a>");
    struct Case {
        unsigned draw;
        int entry;
    } const cases[] = {{0, 0},   {1, 0},    {299, 0},   {300, 0},      {301, 1},
                       {999, 1}, {1000, 1}, {1001, -1}, {UINT_MAX, -1}};
    for (const Case& c : cases) EXPECT_EQ(skill->PickChoice(c.draw), c.entry) << c.draw;

    // The draw is Next() % total.
    struct Drawn {
        int next;
        uint32_t draw;
        int entry;
    } const drawn[] = {{300, 300, 0}, {1300, 300, 0}, {1301, 301, 1}, {999, 999, 1}, {0, 0, 0}};
    for (const Drawn& d : drawn) {
        // Two equal numbers, because DrawChoice and ChooseEntry each make their own draw. For 1301
        // both work with 1301 % 1000 = 301, which falls in entry 1.
        KDX::ScopedRandomScript script({d.next, d.next});
        EXPECT_EQ(skill->DrawChoice(), d.draw) << d.next;
        EXPECT_EQ(skill->ChooseEntry(), d.entry) << d.next;
        EXPECT_EQ(script.Used(), 2u);
    }
}

TEST(BattleAIActionSkillChoice, EmptyOrAllZeroListDrawsNothingAndIsInvalid) {
    const char* const texts[] = {"<a/>", "<a><skill Index=\"1\" Rate=\"0\"/><skill Index=\"2\"/></a>"};
    for (const char* text : texts) {
        REF<BattleAIAction_Skill> skill = Read<BattleAIAction_Skill>(text);
        // With a total of 0 there is nothing to take a remainder by, so the choice must end before
        // it draws. The scripted 7 stays unused.
        KDX::ScopedRandomScript script({7});
        EXPECT_TRUE(skill->Skills.empty()) << text;
        EXPECT_EQ(skill->TotalWeight(), 0u);
        EXPECT_EQ(skill->DrawChoice(), 0u);
        EXPECT_EQ(skill->ChooseEntry(), -1);
        EXPECT_EQ(skill->PickChoice(0), -1);
        EXPECT_EQ(script.Used(), 0u);
        EXPECT_FALSE(skill->IsValid());
    }
}

TEST(BattleAIActionSkillChoice, RunningTotalStopsAtTheLargestWeight) {
    REF<BattleAIAction_Skill> skill = Read<BattleAIAction_Skill>(
        "<a><skill Index=\"1\" Rate=\"4000000000\"/><skill Index=\"2\" Rate=\"4000000000\"/>"
        "<skill Index=\"3\" Rate=\"5\"/></a>");
    // The true sum of 8000000000 does not fit 32 bits. Wrapping would give 3705032704, less than
    // the first total, and break the rising order the pick relies on, so the sum is held at
    // UINT_MAX. The third entry shares that total with the second and can therefore never be
    // picked.
    EXPECT_EQ(Weights(*skill), (std::vector<uint32_t>{4000000000u, UINT_MAX, UINT_MAX}));
    EXPECT_EQ(skill->PickChoice(4000000001u), 1);
}

TEST(BattleAIActionSkillChoice, TableSkillOfTheNullGuidIsNone) {
    // Entries chosen by Index carry this GUID, so the lookup must report no skill, which leaves
    // the index to decide.
    EXPECT_EQ(BattleAIAction_Skill::FindTableSkill(_GUID()), nullptr);
}

// ---- validity ----

TEST(BattleAIActionValidity, EveryKindByItsRule) {
    REF<BattleAIAction_Skill> withChoice = Make<BattleAIAction_Skill>();
    // Put straight into the list, past the filtering that a load does; one entry is enough for the
    // action to be valid.
    withChoice->Skills.push_back(SkillChooseRate());
    struct Case {
        const char* what;
        REF<BattleAIAction> action;
        bool valid;
    } const cases[] = {
        {"move", Make<BattleAIAction_Move>().get(), true},
        {"dodge", Make<BattleAIAction_Dodge>().get(), true},
        {"move location", Make<BattleAIAction_MoveLocation>().get(), true},
        {"idol 0", IdolOf(0), false},
        {"idol 1", IdolOf(1), true},
        {"skill without choices", Make<BattleAIAction_Skill>().get(), false},
        {"skill with a choice", withChoice.get(), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.action->IsValid(), c.valid) << c.what;
}

TEST(BattleAIActionValidity, MultiByItsParts) {
    // 0 none, 1 valid, 2 invalid.
    struct Case {
        // A Multi is valid when at least one part is set and no part that is set is invalid: 1/0
        // passes, while 0/0 and 1/2 fail.
        int a0;
        int a1;
        bool valid;
    } const cases[] = {
        {0, 0, false}, {1, 0, true},  {2, 0, false}, {0, 1, true},  {0, 2, false},
        {1, 1, true},  {1, 2, false}, {2, 1, false}, {2, 2, false},
    };
    // Turns the table's codes into parts: 0 is an empty slot, 1 an idle of 100 ms, and 2 an idle
    // of 0 ms, which is invalid.
    auto part = [](int which) { return which == 0 ? REF<BattleAIAction>() : IdolOf(which == 1 ? 100 : 0); };
    for (const Case& c : cases) {
        REF<BattleAIAction_Multi> multi = Make<BattleAIAction_Multi>();
        multi->A0 = part(c.a0);
        multi->A1 = part(c.a1);
        EXPECT_EQ(multi->IsValid(), c.valid) << c.a0 << "/" << c.a1;
    }
}

// ---- hooks without a step or controller; the pure step rules ----

// A controller that notes what the hooks ask of it and answers as told.
class HookController : public BattleManager {
public:
    using BattleManager::HeroMove;
    using BattleManager::m_AIActions;

    void EscapeMove() override { calls.push_back("escape"); }
    // The answer is the inRange flag the test sets; no position is looked at.
    bool MoveToSkillRange(const SkillSegmentAttribute*) override {
        calls.push_back("to range");
        return inRange;
    }
    bool HeroMove(const cocos2d::CCPoint& p) override {
        calls.push_back("walk " + std::to_string(static_cast<int>(p.x)));
        return true;
    }
    // Noted and then passed to the real SetStay, so the controller's AI phase changes as in the
    // game; the dodge test reads that phase.
    bool SetStay(unsigned ms) override {
        calls.push_back("stay " + std::to_string(ms));
        return BattleManager::SetStay(ms);
    }
    stl::shared_ptr<QMBattleUnit> FindEnemy(bool) override { return enemy; }
    // The three ways to cast leave different texts, \"cast\", \"config cast\" and \"unit cast\",
    // so a test can tell which route an action took. A null skill is noted as 0.
    int CastSkillByAI(const SkillAttribute* skill) override {
        calls.push_back("cast " + std::to_string(skill ? skill->ID : 0));
        return castAnswer;
    }
    int CastSkillByConfigIndex(unsigned index) override {
        calls.push_back("config cast " + std::to_string(index));
        return 0;
    }
    using BattleManager::CastSkill;
    int CastSkill(stl::shared_ptr<Tessarine::QMSkillUnit> skill) override {
        const SkillAttribute* record = skill ? skill->GetSkillAttribute() : nullptr;
        calls.push_back("unit cast " + std::to_string(record ? record->ID : 0));
        return 0;
    }
    // An index past the end reads as an empty slot, the same as a null entry.
    const SkillAttribute* GetConfigSkill(unsigned index) const override {
        return index < configured.size() ? configured[index] : nullptr;
    }
    // Hands over the notes and clears them, so a check sees just the calls made since the previous
    // one.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    std::vector<std::string> calls;
    bool inRange = false;
    stl::shared_ptr<QMBattleUnit> enemy;
    int castAnswer = 0;
    // Plain pointers without references; the test must keep the skill records alive while they are
    // listed.
    std::vector<const SkillAttribute*> configured;
};

class BattleAIActionAtWork : public ::testing::Test {
protected:
    void SetUp() override {
        BattleAIAction::RegisterActions();
        owner = battle_unit_test_support::MakeUnit(1000, 100);
        owner->life = 1000;
        controller = stl::shared_ptr<HookController>::make();
        // The controller is given the unit as a plain pointer, while the unit holds the controller
        // through a shared pointer. The links are needed in both directions, since actions reach
        // the unit's state through the controller.
        controller->SetOwner(owner.get());
        owner->controller = controller;
        step = stl::shared_ptr<QMAIAction>::make();
    }
    void TearDown() override {
        // The hook is static state; left in place it would go on feeding fixed draws to later
        // tests.
        KDX::RandomSource::SetTestHook(KDX::RandomSource::Hook());
        owner->OnFinalDestroy();
    }
    // Every draw answers value.
    static void DrawAlways(int value) {
        KDX::RandomSource::SetTestHook([value]() { return value; });
    }
    static REF<SkillAttribute> SkillWithSegment(unsigned id, uint32_t mana) {
        REF<SkillAttribute> skill = battle_unit_test_support::Make<SkillAttribute>();
        skill->ID = id;
        skill->Mana = mana;
        // One default segment, because MoveToSkillRange is asked about a segment and not about a
        // whole skill.
        skill->Segments.resize(1);
        return skill;
    }

    stl::shared_ptr<QMBattleUnit> owner;
    stl::shared_ptr<HookController> controller;
    stl::shared_ptr<QMAIAction> step;
};

// Leaves out the step in some hooks and the controller in others. The creating and starting hooks
// then answer false, which refuses the step, and the rest answer true, which reports it as over,
// so a step that cannot run does not hold up the queue.
TEST_F(BattleAIActionAtWork, MissingStepOrControllerGivesTheStopAnswers) {
    std::vector<REF<BattleAIAction>> kinds = {
        Make<BattleAIAction_Multi>().get(), Make<BattleAIAction_Move>().get(),
        Make<BattleAIAction_Dodge>().get(), Make<BattleAIAction_Skill>().get(),
        Make<BattleAIAction_Idol>().get(),  Make<BattleAIAction_MoveLocation>().get(),
    };
    for (size_t k = 0; k < kinds.size(); ++k) {
        BattleAIAction* a = kinds[k];
        EXPECT_FALSE(a->ActionCreated(step.get(), nullptr)) << k;
        EXPECT_FALSE(a->ActionStart(nullptr, controller.get())) << k;
        EXPECT_TRUE(a->IsComplete(step.get(), nullptr)) << k;
        EXPECT_TRUE(a->OnMove(nullptr, controller.get())) << k;
        EXPECT_TRUE(a->OnMoveEnd(step.get(), nullptr, false)) << k;
        EXPECT_TRUE(a->OnStayEnd(nullptr, controller.get())) << k;
        EXPECT_TRUE(a->OnSkillEnd(step.get(), nullptr)) << k;
    }
    EXPECT_TRUE(controller->Take().empty());
}

TEST_F(BattleAIActionAtWork, MoveStartsByItsKindRollAndTheUnitsState) {
    REF<SkillAttribute> skill = SkillWithSegment(71, 0);
    // The result and the step's state are separate answers. A failed roll returns false and marks
    // the step done; an immobile unit returns false but leaves the state running. A unit that is
    // merely held returns true without a call and waits. Once in range, the Idol time decides: 0
    // finishes at once, 400 starts a stay of 400 ms.
    struct Case {
        const char* why;
        int rate;
        BattleAIMoveClassify kind;
        bool immobile;
        bool canMove;
        bool rangeSkill;
        bool inRange;
        uint32_t idol;
        bool started;
        int state;
        std::vector<std::string> calls;
    } const cases[] = {
        {"the roll fails", 0, BAMC_Escape, false, true, false, false, 0, false, BAIS_Done, {}},
        {"immobile", 1000, BAMC_Escape, true, true, false, false, 0, false, BAIS_Running, {}},
        {"held: waits", 1000, BAMC_Escape, false, false, false, false, 0, true, BAIS_Running, {}},
        {"runs away", 1000, BAMC_Escape, false, true, false, false, 0, true, BAIS_Running, {"escape"}},
        {"no range skill", 1000, BAMC_ToSkillRange, false, true, false, false, 0, false, BAIS_Running, {}},
        {"walks into range", 1000, BAMC_ToSkillRange, false, true, true, false, 0, true, BAIS_Running,
         {"to range"}},
        {"already in range", 1000, BAMC_ToSkillRange, false, true, true, true, 0, true, BAIS_Done, {"to range"}},
        {"in range, then stays", 1000, BAMC_ToSkillRange, false, true, true, true, 400, true, BAIS_Staying,
         {"to range", "stay 400"}},
        {"another kind", 1000, static_cast<BattleAIMoveClassify>(1), false, true, false, false, 0, false,
         BAIS_Running, {}},
    };
    // A draw of 999 passes at Rate 1000 and fails at Rate 0, so the rate column alone decides the
    // roll.
    DrawAlways(999);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        REF<BattleAIAction_Move> move = Make<BattleAIAction_Move>();
        move->Rate = c.rate;
        move->Move = c.kind;
        move->Idol = c.idol;
        // The controller is shared by all cases, so the state a previous case may have added is
        // removed first.
        controller->RemoveBattleState(BBS_Immobile);
        if (c.immobile) controller->AddBattleState(BBS_Immobile, -1, nullptr, 0);
        owner->canMove = c.canMove;
        controller->inRange = c.inRange;
        // A new step for each case, because the hooks write their progress into counter0.
        QMAIAction fresh;
        fresh.rangeSkill = c.rangeSkill ? skill.get() : nullptr;
        EXPECT_EQ(c.started, move->ActionStart(&fresh, controller.get()));
        EXPECT_EQ(c.state, fresh.counter0);
        EXPECT_EQ(c.calls, controller->Take());
    }
}

TEST_F(BattleAIActionAtWork, MoveIntoRangeLooksAgainWhenItsWalkEnds) {
    REF<SkillAttribute> skill = SkillWithSegment(72, 0);
    REF<BattleAIAction_Move> move = Make<BattleAIAction_Move>();
    move->Move = BAMC_ToSkillRange;
    move->Idol = 300;
    step->rangeSkill = skill.get();

    // Still out of range: it walks on.
    controller->inRange = false;
    // False from an end hook means the step goes on. The last argument tells whether the walk
    // failed.
    EXPECT_FALSE(move->OnMoveEnd(step.get(), controller.get(), false));
    EXPECT_EQ(std::vector<std::string>{"to range"}, controller->Take());
    // In range: it stays, then it is done.
    controller->inRange = true;
    // The range is also tested while walking, so the unit can stop as soon as it is close enough
    // instead of finishing the walk.
    EXPECT_FALSE(move->OnMove(step.get(), controller.get()));
    EXPECT_EQ((std::vector<std::string>{"to range", "stay 300"}), controller->Take());
    EXPECT_EQ(BAIS_Staying, step->counter0);
    EXPECT_TRUE(move->OnStayEnd(step.get(), controller.get()));

    // A failed walk ends the move without looking again.
    step->counter0 = BAIS_Running;
    move->Idol = 0;
    // The failure flag wins over the range check; with Idol at 0 there is no stay either, so the
    // step ends without a call.
    EXPECT_TRUE(move->OnMoveEnd(step.get(), controller.get(), true));
    EXPECT_TRUE(controller->Take().empty());

    // An escape is complete only once its own state says so.
    move->Move = BAMC_Escape;
    step->counter0 = BAIS_Running;
    EXPECT_FALSE(move->OnMove(step.get(), controller.get()));
    // An escape has no range to look for, so with no Idol time the end of its walk is the end of
    // the step.
    EXPECT_TRUE(move->OnMoveEnd(step.get(), controller.get(), false));
}

TEST_F(BattleAIActionAtWork, DodgeEscapesThenStays) {
    REF<BattleAIAction_Dodge> dodge = Make<BattleAIAction_Dodge>();
    dodge->Idol = 800;
    owner->canMove = false;
    // A held unit accepts the dodge but does not run yet, hence true with no calls.
    EXPECT_TRUE(dodge->ActionStart(step.get(), controller.get()));
    EXPECT_TRUE(controller->Take().empty());
    owner->canMove = true;
    // Rates of 0 and 1000 settle the roll whatever is drawn, so this test sets no random hook.
    dodge->Rate = 0;
    EXPECT_FALSE(dodge->ActionStart(step.get(), controller.get()));
    EXPECT_EQ(BAIS_Done, step->counter0);
    dodge->Rate = 1000;
    // The failed roll left the step done; it has to be running again before the next start.
    step->counter0 = BAIS_Running;
    EXPECT_TRUE(dodge->ActionStart(step.get(), controller.get()));
    // The end of the escape begins the stay, so the step is not over until OnStayEnd.
    EXPECT_FALSE(dodge->OnMoveEnd(step.get(), controller.get(), false));
    EXPECT_EQ((std::vector<std::string>{"escape", "stay 800"}), controller->Take());
    EXPECT_EQ(BAP_Staying, controller->GetAIPhase());
    EXPECT_TRUE(dodge->OnStayEnd(step.get(), controller.get()));
}

TEST_F(BattleAIActionAtWork, IdolStaysItsTimeAndIsDoneWhenTheStayEnds) {
    REF<BattleAIAction_Idol> idol = Make<BattleAIAction_Idol>();
    idol->Idol = 1200;
    EXPECT_TRUE(idol->ActionStart(step.get(), controller.get()));
    EXPECT_EQ(std::vector<std::string>{"stay 1200"}, controller->Take());
    // Starting the stay does not complete the step; the end of the stay does.
    EXPECT_FALSE(idol->IsComplete(step.get(), controller.get()));
    EXPECT_TRUE(idol->OnStayEnd(step.get(), controller.get()));

    // A second step, because the first has already been started and carries its own state.
    QMAIAction other;
    idol->Rate = 0;
    EXPECT_FALSE(idol->ActionStart(&other, controller.get()));
    EXPECT_TRUE(idol->IsComplete(&other, controller.get()));
    EXPECT_TRUE(controller->Take().empty());
}

TEST_F(BattleAIActionAtWork, MoveLocationWalksUntilItHasPassedThePoint) {
    BattleAIAction_MoveLocation* made = new BattleAIAction_MoveLocation(cocos2d::CCPoint(640, 100), 500);
    REF<BattleAIAction> hold(made);
    // The new object begins with one reference and hold adds another. Releasing the first leaves
    // hold as the sole owner.
    made->Release();
    // The refusal must leave the step usable: the same step starts once the state is removed.
    controller->AddBattleState(BBS_Immobile, -1, nullptr, 0);
    EXPECT_FALSE(made->ActionStart(step.get(), controller.get()));
    controller->RemoveBattleState(BBS_Immobile);
    EXPECT_TRUE(made->ActionStart(step.get(), controller.get()));
    EXPECT_EQ(std::vector<std::string>{"walk 640"}, controller->Take());

    owner->battlePos = cocos2d::CCPoint(600, 100);
    // At x = 600 the unit is short of 640, so the end of one walk starts another to the same
    // point.
    EXPECT_FALSE(made->OnMoveEnd(step.get(), controller.get(), false));
    EXPECT_EQ(std::vector<std::string>{"walk 640"}, controller->Take());
    // A walk that cannot start is not tried again from inside its own end.
    EXPECT_FALSE(made->OnMoveEnd(step.get(), controller.get(), true));
    EXPECT_EQ(std::vector<std::string>{"stay 500"}, controller->Take());
    // The stay changed the state, so it is set back to try the arrival on the same step.
    step->counter0 = BAIS_Running;
    owner->battlePos = cocos2d::CCPoint(640, 100);
    // At x = 640 the point counts as reached, and the stay of 500 ms follows instead of another
    // walk.
    EXPECT_FALSE(made->OnMoveEnd(step.get(), controller.get(), false));
    EXPECT_EQ(std::vector<std::string>{"stay 500"}, controller->Take());
    EXPECT_FALSE(made->OnMove(step.get(), controller.get()));
    EXPECT_TRUE(made->OnStayEnd(step.get(), controller.get()));
}

TEST_F(BattleAIActionAtWork, SkillPicksItsSkillAndQueuesTheWalkBeforeIt) {
    REF<SkillAttribute> slot0 = SkillWithSegment(80, 0);
    REF<SkillAttribute> slot2 = SkillWithSegment(82, 50);
    // Slot 1 is left empty on purpose: a choice of index 1 then falls back to slot 0, the skill
    // with ID 80.
    controller->configured = {slot0.get(), nullptr, slot2.get()};
    struct Case {
        const char* why;
        int rate;
        unsigned index;
        bool kept;
        unsigned skillId;
    } const cases[] = {
        {"the roll fails", 0, 2, false, 0},
        {"the configured skill", 1000, 2, true, 82},
        {"an empty slot: slot 0", 1000, 1, true, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        REF<BattleAIAction_Skill> skill = Make<BattleAIAction_Skill>();
        skill->Rate = c.rate;
        // The choice has no GUID, so its Index decides, and as the sole entry it is picked
        // whatever the draw.
        SkillChooseRate choice;
        choice.Index = c.index;
        skill->Skills.push_back(choice);
        QMAIAction fresh;
        EXPECT_EQ(c.kept, skill->ActionCreated(&fresh, controller.get()));
        EXPECT_EQ(c.skillId, fresh.skill ? fresh.skill->ID : 0u);
    }

    // "ABefore" is queued in front of the cast and aims at the chosen skill.
    REF<BattleAIAction_Skill> skill = Make<BattleAIAction_Skill>();
    skill->Skills.resize(1);
    REF<BattleAIAction_Move> before = Make<BattleAIAction_Move>();
    before->Move = BAMC_ToSkillRange;
    skill->ABefore = before.get();
    const stl::shared_ptr<QMAIAction> cast = controller->AddAIAction(skill.get());
    ASSERT_TRUE(cast);
    // AddAIAction returns the step of the cast, but the present step is the walk that was put in
    // front of it. The walk's rangeSkill is the skill chosen for the cast, so the unit closes in
    // to the range of the skill it will use.
    const stl::shared_ptr<QMAIAction> walk = controller->GetPersentAIAction();
    ASSERT_TRUE(walk);
    EXPECT_EQ(before.get(), walk->record);
    EXPECT_EQ(slot0.get(), walk->rangeSkill);
    EXPECT_EQ(slot0.get(), cast->skill);

    // Nothing usable: the step is refused.
    REF<BattleAIAction_Skill> empty = Make<BattleAIAction_Skill>();
    QMAIAction none;
    EXPECT_FALSE(empty->ActionCreated(&none, controller.get()));
    controller->configured.clear();
    // With no configured skills the fallback to slot 0 finds nothing either, so the step is
    // refused.
    EXPECT_FALSE(skill->ActionCreated(&none, controller.get()));
    // A famous-key step waits for the skill subject's famous skills.
    none.keyIndex = 1;
    // Slot 0 is filled again, yet the step is still refused: a step with a famous key does not
    // fall back to configured skills.
    controller->configured = {slot0.get()};
    EXPECT_FALSE(skill->ActionCreated(&none, controller.get()));
}

TEST_F(BattleAIActionAtWork, SkillCastsOnAnEnemyAndEndsByTheAnswer) {
    REF<SkillAttribute> chosen = SkillWithSegment(90, 0);
    // Without an enemy no cast is tried and the action goes straight to its stay, or is done if
    // IdolTime is 0. With an enemy, answer 0 leaves the step running until OnSkillEnd. Answers 1
    // and 3 try the configured skill in slot 0 and finish; answer 2 finishes without a second try.
    struct Case {
        const char* why;
        bool enemy;
        int answer;
        uint32_t idolTime;
        int state;
        std::vector<std::string> calls;
    } const cases[] = {
        {"no enemy", false, 0, 0, BAIS_Done, {}},
        {"no enemy, then a stay", false, 0, 250, BAIS_Staying, {"stay 250"}},
        {"the cast runs", true, 0, 0, BAIS_Running, {"cast 90"}},
        {"answer 1 falls back to slot 0", true, 1, 0, BAIS_Done, {"cast 90", "config cast 0"}},
        {"answer 3 falls back to slot 0", true, 3, 0, BAIS_Done, {"cast 90", "config cast 0"}},
        {"another refusal ends it", true, 2, 0, BAIS_Done, {"cast 90"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        REF<BattleAIAction_Skill> skill = Make<BattleAIAction_Skill>();
        skill->IdolTime = c.idolTime;
        // The unit itself serves as the enemy, since here it matters only that one is found.
        controller->enemy = c.enemy ? owner : stl::shared_ptr<QMBattleUnit>();
        controller->castAnswer = c.answer;
        QMAIAction fresh;
        // Set by hand in place of ActionCreated, which otherwise picks the skill before the start.
        fresh.skill = chosen.get();
        EXPECT_TRUE(skill->ActionStart(&fresh, controller.get()));
        EXPECT_EQ(c.state, fresh.counter0);
        EXPECT_EQ(c.calls, controller->Take());
    }
    // The end of the cast: stay, then done.
    REF<BattleAIAction_Skill> skill = Make<BattleAIAction_Skill>();
    skill->IdolTime = 600;
    EXPECT_FALSE(skill->OnSkillEnd(step.get(), controller.get()));
    EXPECT_EQ(std::vector<std::string>{"stay 600"}, controller->Take());
    EXPECT_TRUE(skill->OnStayEnd(step.get(), controller.get()));
}

TEST_F(BattleAIActionAtWork, MultiLeavesTheQueueAndRunsA0BeforeA1) {
    REF<BattleAIAction_Multi> multi = Make<BattleAIAction_Multi>();
    multi->A0 = IdolOf(100);
    multi->A1 = IdolOf(200);
    controller->AddAIAction(multi.get());
    std::vector<BattleAIAction*> queued;
    for (const stl::shared_ptr<QMAIAction>& s : controller->m_AIActions) queued.push_back(s->record);
    // The step to run next stands at the end of the list, so A1 is listed first and A0, at the
    // back, runs before it. The Multi itself has no step among them.
    EXPECT_EQ((std::vector<BattleAIAction*>{multi->A1.get(), multi->A0.get()}), queued);

    // An invalid part is left out.
    REF<BattleAIAction_Multi> half = Make<BattleAIAction_Multi>();
    half->A0 = IdolOf(0);
    half->A1 = IdolOf(300);
    HookController other;
    other.SetOwner(owner.get());
    other.AddAIAction(half.get());
    ASSERT_EQ(1u, other.m_AIActions.size());
    EXPECT_EQ(half->A1.get(), other.GetPersentAIAction()->record);
    // Detaches the local controller from the unit, which outlives it.
    other.SetOwner(nullptr);
}

TEST(BattleAIActionHooks, StayFinishAndSlotRules) {
    // A time of 0 skips the stay and finishes at once; a positive time asks for the staying state.
    EXPECT_EQ(BattleAIAction::StayOrFinishState(0), BAIS_Done);
    EXPECT_EQ(BattleAIAction::StayOrFinishState(500), BAIS_Staying);
    struct Case {
        int state;
        bool finished;
        bool idolFinished;
    } const cases[] = {{BAIS_Running, false, false}, {BAIS_Staying, false, true}, {BAIS_Done, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(BattleAIAction::IsFinishedState(c.state), c.finished) << c.state;
        EXPECT_EQ(BattleAIAction_Idol::IsFinishedState(c.state), c.idolFinished) << c.state;
    }
    struct Slot {
        // Only slots 0 and 1 are famous slots. -1 is the value a step's keyIndex takes once its
        // key has been let go.
        int slot;
        bool famous;
    } const slots[] = {{-1, false}, {0, true}, {1, true}, {2, false}, {INT_MIN, false}};
    for (const Slot& s : slots) EXPECT_EQ(BattleAIAction_Skill::IsFamousSlot(s.slot), s.famous) << s.slot;

    BattleAIAction_MoveLocation* go = new BattleAIAction_MoveLocation(cocos2d::CCPoint(640, 200), 500);
    REF<BattleAIAction> hold(go);
    go->Release();
    EXPECT_EQ(go->Rate, 1000);
    EXPECT_EQ(go->Stay, 500u);
    // The comparison is strict: 639.5 still needs a move, exactly 640 does not.
    EXPECT_TRUE(go->NeedsFurtherMove(639.5f));
    EXPECT_FALSE(go->NeedsFurtherMove(640.0f));
    // The Multi's own step ends at once.
    REF<BattleAIAction_Multi> multi = Make<BattleAIAction_Multi>();
    // The Multi's answers do not depend on the step or the controller, so null is accepted for
    // both.
    EXPECT_FALSE(multi->ActionStart(nullptr, nullptr));
    EXPECT_TRUE(multi->IsComplete(nullptr, nullptr));
}

// ---- embedded actions, clones and round trips ----

TEST_F(BattleAIActionLog, MultiReadsItsEmbeddedActionsByClassId) {
    // The ID key of an embedded element is its kind's CLASS_ID in decimal. It selects the kind to
    // create, and the element's other keys are then read by that record.
    REF<BattleAIAction_Multi> multi = Read<BattleAIAction_Multi>(
        "<a Rate=\"1000\"><A0 ID=\"5168764301968355140\" Rate=\"600\" Move=\"2\" Idol=\"500\"/>"
        "<A1 ID=\"4877462951186232395\" Idol=\"1500\"/></a>");
    ASSERT_TRUE(multi->A0);
    ASSERT_TRUE(multi->A1);
    EXPECT_EQ(multi->A0ID, BattleAIAction_Move::CLASS_ID);
    EXPECT_EQ(multi->A1ID, BattleAIAction_Idol::CLASS_ID);
    BattleAIAction_Move* move = static_cast<BattleAIAction_Move*>(multi->A0.get());
    EXPECT_EQ(move->Rate, 600);
    EXPECT_EQ(move->Move, BAMC_ToSkillRange);
    EXPECT_EQ(move->Idol, 500u);
    // Embedded records follow the same loading rule: without a Rate key the value is 0, not the
    // constructor's 1000.
    EXPECT_EQ(multi->A1->Rate, 0);
    EXPECT_EQ(static_cast<BattleAIAction_Idol*>(multi->A1.get())->Idol, 1500u);
    EXPECT_TRUE(TakeLog().empty());

    // An unknown id leaves the slot empty, keeps the id and logs once.
    REF<BattleAIAction_Multi> broken = Read<BattleAIAction_Multi>("<a><A1 ID=\"777\" Idol=\"1\"/></a>");
    EXPECT_FALSE(broken->A0);
    // A missing element gives id 0 and no log line, so the single line counted below comes from
    // the unknown id in A1.
    EXPECT_EQ(broken->A0ID, 0u);
    EXPECT_FALSE(broken->A1);
    EXPECT_EQ(broken->A1ID, 777u);
    EXPECT_EQ(TakeLog().size(), 1u);
    EXPECT_FALSE(broken->IsValid());
}

TEST_F(BattleAIActionLog, RoundTripsKeepEveryKey) {
    const char* const texts[] = {
        "<a Rate=\"700\" Move=\"2\" Idol=\"500\"/>",
        "<a Move=\"0\"/>",
    };
    for (const char* text : texts) {
        REF<BattleAIAction_Move> move = Read<BattleAIAction_Move>(text);
        // Compares the values of two loads rather than the texts, so the writer is free in the
        // order and layout of its keys.
        REF<BattleAIAction_Move> again = Read<BattleAIAction_Move>(Write(*move));
        EXPECT_EQ(again->Rate, move->Rate) << text;
        EXPECT_EQ(again->Move, move->Move) << text;
        EXPECT_EQ(again->Idol, move->Idol) << text;
    }

    REF<BattleAIAction_Skill> skill = Read<BattleAIAction_Skill>(
        "<a Rate=\"900\" IdolTime=\"300\"><skill Skill=\"5C000002-0000-0000-0000-000000000002\" "
        "Rate=\"300\"/>"
        "<skill Index=\"2\" Rate=\"700\"/><ABefore ID=\"5168764301968355140\" Rate=\"800\" Move=\"2\"/></a>");
    const std::string written = Write(*skill);
    // Each entry's own weight goes to the file, not the running total.
    EXPECT_NE(written.find("Rate=\"700\""), std::string::npos) << written;
    // No value in the source text contains 1000, so finding it would mean that the running total
    // of 300 and 700 had been written. Loading such a file would add the weights up a second time.
    EXPECT_EQ(written.find("1000"), std::string::npos) << written;
    REF<BattleAIAction_Skill> skillAgain = Read<BattleAIAction_Skill>(written);
    EXPECT_EQ(skillAgain->Rate, 900);
    EXPECT_EQ(skillAgain->IdolTime, 300u);
    EXPECT_EQ(Weights(*skillAgain), (std::vector<uint32_t>{300, 1000}));
    EXPECT_EQ(skillAgain->Skills[0].Skill, ParseGuid(kSkillGuid));
    EXPECT_EQ(skillAgain->Skills[1].Index, 2u);
    ASSERT_TRUE(skillAgain->ABefore);
    EXPECT_EQ(skillAgain->ABeforeID, BattleAIAction_Move::CLASS_ID);
    EXPECT_EQ(static_cast<BattleAIAction_Move*>(skillAgain->ABefore.get())->Move, BAMC_ToSkillRange);

    // An embedded record made in code is written under its kind's id.
    REF<BattleAIAction_Multi> multi = Make<BattleAIAction_Multi>();
    // A1ID is not set here; the writer has to take the id from the record itself, or the element
    // could not be read back.
    multi->A1 = IdolOf(250);
    REF<BattleAIAction_Multi> multiAgain = Read<BattleAIAction_Multi>(Write(*multi));
    EXPECT_FALSE(multiAgain->A0);
    ASSERT_TRUE(multiAgain->A1);
    EXPECT_EQ(multiAgain->A1ID, BattleAIAction_Idol::CLASS_ID);
    EXPECT_EQ(multiAgain->A1->Rate, 1000);
    EXPECT_EQ(static_cast<BattleAIAction_Idol*>(multiAgain->A1.get())->Idol, 250u);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(BattleAIActionLog, RateZeroIsNotWrittenAndReadsBackZero) {
    REF<BattleAIAction_Idol> idol = Read<BattleAIAction_Idol>("<a Idol=\"9\"/>");
    const std::string written = Write(*idol);
    // Leaving the key out loses nothing, because a load without Rate gives 0. A constructor value
    // of 1000 must not show through after reading.
    EXPECT_EQ(written.find("Rate"), std::string::npos) << written;
    EXPECT_EQ(Read<BattleAIAction_Idol>(written)->Rate, 0);
}

TEST_F(BattleAIActionLog, ClonesCopyValuesAndEmbeddedRecords) {
    REF<BattleAIAction_Skill> skill = Read<BattleAIAction_Skill>(
        "<a Rate=\"900\" IdolTime=\"300\"><skill Index=\"2\" Rate=\"700\"/>"
        "<ABefore ID=\"5168764301968355140\" Rate=\"800\" Move=\"2\"/></a>");
    REF<BattleAIAction> copy = skill->Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetRefCount(), 1);
    ASSERT_EQ(BattleAIAction::KindClassID(copy), BattleAIAction_Skill::CLASS_ID);
    BattleAIAction_Skill* c = static_cast<BattleAIAction_Skill*>(copy.get());
    EXPECT_EQ(c->Rate, 900);
    EXPECT_EQ(c->IdolTime, 300u);
    // The clone must hold the finished list of totals, here a single 700.
    EXPECT_EQ(Weights(*c), (std::vector<uint32_t>{700}));
    ASSERT_TRUE(c->ABefore);
    // The embedded record is cloned too; a shared one would let a change to the copy alter the
    // source.
    EXPECT_NE(c->ABefore.get(), skill->ABefore.get());
    EXPECT_EQ(c->ABefore->Rate, 800);
    EXPECT_EQ(c->ABeforeID, skill->ABeforeID);

    REF<BattleAIAction_Multi> multi = Make<BattleAIAction_Multi>();
    multi->Rate = 10;
    multi->A0 = IdolOf(5);
    // Set by hand because assigning A0 does not fill in the id.
    multi->A0ID = BattleAIAction_Idol::CLASS_ID;
    REF<BattleAIAction> multiCopy = multi->Clone();
    BattleAIAction_Multi* m = static_cast<BattleAIAction_Multi*>(multiCopy.get());
    EXPECT_EQ(m->Rate, 10);
    ASSERT_TRUE(m->A0);
    EXPECT_NE(m->A0.get(), multi->A0.get());
    EXPECT_EQ(static_cast<BattleAIAction_Idol*>(m->A0.get())->Idol, 5u);
    EXPECT_FALSE(m->A1);

    const struct {
        REF<BattleAIAction> source;
        unsigned long long id;
    } simple[] = {
        {Make<BattleAIAction_Move>().get(), BattleAIAction_Move::CLASS_ID},
        {Make<BattleAIAction_Dodge>().get(), BattleAIAction_Dodge::CLASS_ID},
        {IdolOf(77), BattleAIAction_Idol::CLASS_ID},
        {Make<BattleAIAction_MoveLocation>().get(), BattleAIAction_MoveLocation::CLASS_ID},
    };
    for (const auto& s : simple) {
        // 321 is neither the constructor's 1000 nor the 0 of a load without the key, so finding it
        // in the clone proves that it was copied.
        s.source->Rate = 321;
        REF<BattleAIAction> cl = s.source->Clone();
        ASSERT_TRUE(cl);
        EXPECT_NE(cl.get(), s.source.get());
        EXPECT_EQ(BattleAIAction::KindClassID(cl), s.id);
        EXPECT_EQ(cl->Rate, 321);
    }
}

// The famous-key step takes the lead hero's assist skill of its slot and casts
// that very unit, letting the key go.
class BattleAIActionFamous : public BattleAIActionAtWork, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        BattleAIActionAtWork::SetUp();
        // A fatal failure inside Start would only return from Start; this macro makes it end the
        // setup as well.
        ASSERT_NO_FATAL_FAILURE(Start("battle_ai_famous"));
        assist = SkillWithSegment(40, 0);
        hero = QMHeroUnit::make();
        skills = stl::shared_ptr<QMSkillSubject>::make();
        skills->Initialize(hero.get(), 9, nullptr);
        const stl::shared_ptr<QMSkillUnit> unit = QMSkillUnit::make(assist.get(), hero);
        ASSERT_TRUE(unit);
        skills->learned.push_back(unit);
        // Slot 1 is filled and slot 0 stays empty. The subject is not yet tied to
        // hero->skillSubject, so the test can first try a hero without one.
        skills->famous[1] = unit;
        App()->setLeadHero(hero);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the app may be missing
        // here. The lead hero is taken out before the app is released.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        ReleaseApp();
        Stop();
        BattleAIActionAtWork::TearDown();
    }

    REF<SkillAttribute> assist;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMSkillSubject> skills;
};

TEST_F(BattleAIActionFamous, TheSlotsAssistSkillIsChosenAndItsUnitCast) {
    // The action has no choices of its own, so a skill can come only from the famous slot named by
    // the step's keyIndex.
    REF<BattleAIAction_Skill> skill = Make<BattleAIAction_Skill>();
    step->keyIndex = 1;
    EXPECT_FALSE(skill->ActionCreated(step.get(), controller.get())) << "the hero's subject is not typed yet";
    hero->skillSubject = skills;
    step->keyIndex = 0;
    EXPECT_FALSE(skill->ActionCreated(step.get(), controller.get())) << "slot 0 is empty";
    step->keyIndex = 1;
    ASSERT_TRUE(skill->ActionCreated(step.get(), controller.get()));
    EXPECT_EQ(assist.get(), step->skill);

    EXPECT_TRUE(skill->ActionStart(step.get(), controller.get()));
    // The unit found in the slot goes to CastSkill itself, not to CastSkillByAI with a bare
    // record. The test sets no enemy, and the cast happens all the same.
    EXPECT_EQ(controller->Take(), std::vector<std::string>{"unit cast 40"});
    EXPECT_EQ(-1, step->keyIndex);
    // Unlike a cast through CastSkillByAI, which runs until OnSkillEnd, this step is done as soon
    // as the unit is cast.
    EXPECT_EQ(BAIS_Done, step->counter0);
}
