// The tower: the page with its extra buffs, the floor buffs by today's
// floor, completed floors, the floor, one-key and reset requests with their
// refusals and gold tests, and packets 357 to 362 through the receive
// dispatch.

#include "subject/QMTimePrisionSubject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "net/NetDispatch.h"
#include "net/NetStream.h"
#include "subject/QMSubjectFactory.h"
#include "subject/SubjectPages.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/MoneyClassify.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace qmtimeprisionsubject_test {

using capturing_app_support::Bytes;
using capturing_app_support::Frame;
using capturing_app_support::ZigZag;
using Tessarine::QMHeroUnit;
using Tessarine::QMSubjectFactory;
using Tessarine::QMTimePrisionSubject;
using Tessarine::TimePrisionAtt;
using Tessarine::theAtt;

// One call of the tower's event. In the checks below code 0 tells the highest floor, 1 today's
// floor, 2 the reset mark, 3 a completed floor and 4 the value of an extra buff, without its kind.
struct Fired {
    int code;
    int value;
    bool operator==(const Fired& o) const { return code == o.code && value == o.value; }
};

// The application capturing frames with a running scene for the toasts, the
// tower's tables in the global store (given back afterwards), and a hero
// holding the subject (not yet the lead hero).
class QMTimePrision : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        // theAtt is shared by the whole test program, so its tables are copied before they are
        // changed and put back at the end of TearDown.
        savedFloors = theAtt.timePrisions;
        savedPrices = theAtt.timePrisionAttack;
        savedLoaded = theAtt.globalDatabaseLoaded.load();
        theAtt.timePrisions.clear();
        theAtt.timePrisionAttack = {5};
        theAtt.globalDatabaseLoaded.store(true);

        ASSERT_NO_FATAL_FAILURE(Start("subject_timeprision"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // runWithScene only queues the scene; one pass of the main loop makes it the running one,
        // which the toasts need.
        director->mainLoop();
        ClearToastWindow();
        Tessarine::RegisterTimePrisionPacketHandlers();

        hero = subject_test_support::MakeHero(30);
        subject = stl::shared_ptr<QMTimePrisionSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        hero->timePrisionSubject = subject;
        subject->event += KDX::Delegate<void(Tessarine::TimePrisionEvent, int)>(
            [this](Tessarine::TimePrisionEvent code, int value) { fired.push_back(Fired{code, value}); });
    }
    void TearDown() override {
        for (unsigned short id = 357; id <= 362; ++id) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        // The lead hero is released before the application, since it may hold the subject, whose
        // event points into this fixture. The tables come back last, after the fixture has let go
        // of the subject that reads them.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        Tessarine::TipInfoLayer::purgeData();
        QMSubjectFactory::ClearAllFactory();
        subject.reset();
        hero.reset();
        ReleaseApp();
        Stop();
        theAtt.timePrisions = savedFloors;
        theAtt.timePrisionAttack = savedPrices;
        theAtt.globalDatabaseLoaded.store(savedLoaded);
    }

    // n floors; floor row i has box gold 100 + i and no buff.
    static void Floors(size_t n) {
        // The rows are replaced by fresh ones, so Floors must come before Buff, or the buffs are
        // lost. The rising gold lets a sum show which rows went into it.
        theAtt.timePrisions.assign(n, TimePrisionAtt());
        for (size_t i = 0; i < n; ++i) theAtt.timePrisions[i].goldBox = 100 + static_cast<int>(i);
    }
    static void Buff(size_t row, int kind, int value) {
        theAtt.timePrisions[row].buffKind = kind;
        theAtt.timePrisions[row].buffValue = value;
    }
    void Gold(int amount) { hero->currencies[Tessarine::MoneyClassify_Gold] = amount; }

    std::vector<Fired> TakeFired() {
        std::vector<Fired> out;
        out.swap(fired);
        return out;
    }
    // A toast shown by an earlier test may hold this test's first one off:
    // one toast, shown or held, then a clock step past the repeat window.
    static void ClearToastWindow() {
        Tessarine::TipInfoLayer::create("-", 3, false);
        Tessarine::TipInfoLayer::purgeData();
        cocos2d::CCClock::advance(2.0 * Tessarine::TipInfoLayer::kRepeatWindowMs / 1000.0);
    }
    static std::string TakeToast() { return test_support::TakeToast(); }
    static Bytes IntFrame(unsigned short id, int value) { return test_support::IntPacketFrame(id, value); }

    std::vector<TimePrisionAtt> savedFloors;
    std::vector<int> savedPrices;
    bool savedLoaded = false;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMTimePrisionSubject> subject;
    std::vector<Fired> fired;
};

TEST_F(QMTimePrision, PageCarriesFloorsAndExtraBuffs) {
    Floors(5);
    Buff(0, 1, 10);
    Buff(1, 4, 2);
    Buff(2, 1, 3);
    Buff(3, 5, 4);
    Buff(4, 4, 1000);
    // EBuff is a list of kind and value pairs: 1;100, then 4;20, an empty field that is skipped,
    // 1;50, and a lone 9 that is dropped. Complete holds words of 32 floors: 5 has bits 0 and 2
    // set, which are floors 1 and 3.
    ASSERT_TRUE(Tessarine::LoadSubjectPage(
        *subject, kdx_singlebyte::XString("<TimePrision HFloor=\"25\" DFloor=\"3\" TFloor=\"7\" Reset=\"1\" "
                                          "Complete=\"5;0;1\" EBuff=\"1;100;4;20;;1;50;9\"/>")));
    EXPECT_EQ(subject->highestFloor, 25u);
    EXPECT_EQ(subject->todayFloor, 3u);
    EXPECT_EQ(subject->tFloor, 7u);
    EXPECT_TRUE(subject->resetUsed);
    EXPECT_EQ(subject->completed, (std::vector<uint32_t>{5, 0, 1}));
    EXPECT_EQ(subject->extraBuffs, (std::map<int, int>{{1, 50}, {4, 20}})) << "later pair wins, odd number dropped";

    // Floor rows 0 to 3 count; row 4 lies above today's floor.
    struct Case {
        int kind;
        int value;
    } cases[] = {{1, 10 + 3 + 50}, {4, 2 + 20}, {5, 4}, {2, 0}, {6, 0}, {0, 0}};
    // Kind 1 adds row 0's 10, row 2's 3 and the extra 50, making 63. Were row 4 counted, kind 4
    // would read 1022 instead of 22.
    for (const Case& c : cases)
        EXPECT_EQ(subject->GetBuffValue(static_cast<Tessarine::BattleDataClassify>(c.kind)), c.value) << c.kind;
    EXPECT_TRUE(fired.empty()) << "a page fires nothing";

    // Written back, the completed list keeps its zero word.
    REF<kdx_singlebyte::XmlNode> node;
    node.CreateInstance(kdx_singlebyte::XString("TimePrision"));
    // A second argument of 0 writes to the node; the 1 below reads from it.
    ASSERT_TRUE(subject->SerializeXml(*node, 0, 0));
    stl::shared_ptr<QMTimePrisionSubject> copy = stl::shared_ptr<QMTimePrisionSubject>::make();
    ASSERT_TRUE(copy->Initialize(nullptr, 1, nullptr));
    ASSERT_TRUE(copy->SerializeXml(*node, 1, 0));
    EXPECT_EQ(copy->completed, subject->completed);
    EXPECT_EQ(copy->highestFloor, 25u);
    // Floor f sits in word (f - 1) / 32 at bit (f - 1) % 32, so 65 is bit 0 of word 2. If the zero
    // word were lost, the last word would move up and floor 33 would read as done.
    EXPECT_TRUE(copy->HasFloorComplete(65));
    EXPECT_TRUE(copy->HasFloorComplete(3));
    EXPECT_FALSE(copy->HasFloorComplete(33)) << "the zero word stays in its place";
    EXPECT_TRUE(copy->extraBuffs.empty()) << "extra buffs are never written";
}

TEST_F(QMTimePrision, FloorBuffsFollowTodaysFloor) {
    // Rows 0 up to today's floor are summed: at floor 2 life is 10 + 3, at floor 4 attack is 2 +
    // 1000. Row 3 has kind 0, so its 77 turns up in neither.
    struct Case {
        unsigned today;
        int life;
        int attack;
    } cases[] = {
        {0, 10, 0}, {1, 10, 2}, {2, 13, 2}, {4, 13, 1002}, {99, 13, 1002},  // capped at the last row
    };
    Floors(5);
    Buff(0, 1, 10);
    Buff(1, 4, 2);
    Buff(2, 1, 3);
    Buff(3, 0, 77);
    Buff(4, 4, 1000);
    for (const Case& c : cases) {
        // True sets today's floor and false the highest. The event tells the floor as given, so 99
        // is reported as 99 although the buffs stop at row 4.
        subject->HighestChanged(true, c.today);
        EXPECT_EQ(subject->GetBuffValue(Tessarine::BDC_MaxLife), c.life) << c.today;
        EXPECT_EQ(subject->GetBuffValue(Tessarine::BDC_PhysicDamage), c.attack) << c.today;
        EXPECT_EQ(TakeFired(), (std::vector<Fired>{{1, static_cast<int>(c.today)}})) << c.today;
    }
    subject->HighestChanged(false, 40);
    EXPECT_EQ(subject->highestFloor, 40u);
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{0, 40}}));

    theAtt.timePrisions.clear();
    subject->UpdateBuffValue();
    EXPECT_EQ(subject->GetBuffValue(Tessarine::BDC_MaxLife), 0) << "an empty table gives no buff";
}

TEST_F(QMTimePrision, CompletedFloorsAreBoundedByTheTable) {
    Floors(60);
    // Floor 33 is index 32, so bit 0 of word 1: the list grows to two words, {0, 1}. The second
    // argument shows neither in the list nor in the event.
    subject->CompleteFloor(33, 0xFFFFFFFFu);
    EXPECT_EQ(subject->completed, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{3, 33}}));

    // 0 would turn into a huge index once 1 is taken off, 61 is one above the table, and the last
    // would grow the list to about 134 million words if it were not refused.
    struct Ignored {
        unsigned floor;
    } ignored[] = {{0}, {61}, {0xFFFFFFFFu}};
    for (const Ignored& c : ignored) {
        subject->CompleteFloor(c.floor, 0);
        EXPECT_EQ(subject->completed.size(), 2u) << c.floor;
    }
    EXPECT_TRUE(fired.empty());
    // The highest floor allowed is the table size itself, 60: it is bit 27 of word 1, so the list
    // still has two words.
    subject->CompleteFloor(60, 0);

    // 32 is the last bit of word 0 and 34 is bit 1 of word 1, the neighbours of 33. 1000 would be
    // in word 31, beyond the list, and must read as not done.
    struct Query {
        unsigned floor;
        bool done;
    } queries[] = {{33, true}, {60, true}, {0, false}, {1, false}, {32, false}, {34, false}, {1000, false}};
    for (const Query& q : queries) EXPECT_EQ(subject->HasFloorComplete(q.floor), q.done) << q.floor;
}

TEST_F(QMTimePrision, NextFloorIsRefusedAtTheTop) {
    Floors(60);
    struct Case {
        unsigned today;
        int next;
        bool sent;
    } cases[] = {
        {0, 1, true}, {58, 59, true}, {59, -1, false}, {200, -1, false}, {0xFFFFFFFEu, -1, false},
        {0xFFFFFFFFu, -1, false},  // must not wrap round to floor 0
    };
    for (const Case& c : cases) {
        subject->todayFloor = c.today;
        EXPECT_EQ(subject->GetNextFloor(), c.next) << c.today;
        // A refusal shows a toast and sends nothing; an accepted attack sends 355 with an empty
        // body, so the floor number does not travel with it.
        EXPECT_EQ(subject->AttackNextFloor(), c.sent) << c.today;
        EXPECT_EQ(TakeToast(), c.sent ? "" : "已达到顶层了！") << c.today;
        EXPECT_EQ(TakeFrames(), c.sent ? std::vector<Bytes>{Frame(355, {})} : std::vector<Bytes>{}) << c.today;
    }
}

TEST_F(QMTimePrision, BoxGoldSumsOnlyFloorsThatExist) {
    Floors(60);
    // The first three rows add eleven boxes from today's row on, cut at the table's end: 30/20
    // gives rows 20 to 30, 1100 + 275 = 1375, and 70/55 stops at row 59 with 785. 9/0 and 12/3 are
    // nine floors apart and do not get that sum.
    struct Case {
        unsigned highest;
        unsigned today;
        int gold;
    } cases[] = {
        {10, 0, 11 * 100 + 55},           // rows 0 to 10
        {30, 20, 11 * 100 + 11 * 25},     // rows 20 to 30
        {70, 55, 5 * 100 + 55 + 56 + 57 + 58 + 59},  // rows 55 to 59 only
        {9, 0, 100},                      // not reached: row 0's box
        {12, 3, 0},
    };
    for (const Case& c : cases) {
        subject->highestFloor = c.highest;
        subject->todayFloor = c.today;
        EXPECT_EQ(subject->GetRandomFloorGoldBox(), c.gold) << c.highest << "/" << c.today;
    }
    theAtt.timePrisions.clear();
    subject->highestFloor = 9;
    subject->todayFloor = 0;
    EXPECT_EQ(subject->GetRandomFloorGoldBox(), 0) << "an empty table";
}

TEST_F(QMTimePrision, OneKeyAttackTestsFloorsPriceAndGold) {
    Floors(60);
    const int boxGold = 11 * 100 + 11 * 19;  // rows 14 to 24
    // 25/15 is refused and 25/14 passes: ten floors between today's and the highest are not
    // enough. 10/0 is also ten apart but gets its own toast, so the highest floor is tested first.
    // With boxes the exact sum is 5 + 1309 = 1314.
    struct Case {
        const char* what;
        unsigned highest;
        unsigned today;
        bool boxes;
        int gold;
        const char* toast;
        bool sent;
    } cases[] = {
        {"not past floor 10", 10, 0, false, 1000, "需要挑战到十一层之后才可开启一键挑战", false},
        {"nothing left today", 25, 15, false, 1000, "今日挑战次数已用尽", false},
        {"exact price", 25, 14, false, 5, "", true},
        {"one gold short", 25, 14, false, 4, "", false},
        {"with boxes, exact", 25, 14, true, 5 + boxGold, "", true},
        {"with boxes, short", 25, 14, true, 4 + boxGold, "", false},
    };
    for (const Case& c : cases) {
        subject->highestFloor = c.highest;
        subject->todayFloor = c.today;
        Gold(c.gold);
        EXPECT_EQ(subject->AttackRandomFloor(c.boxes), c.sent) << c.what;
        EXPECT_EQ(TakeToast(), c.toast) << c.what;
        const std::vector<Bytes> expected =
            c.sent ? std::vector<Bytes>{IntFrame(356, c.boxes ? 1 : 0)} : std::vector<Bytes>{};
        EXPECT_EQ(TakeFrames(), expected) << c.what;
    }

    // Without a configured price the attack is refused, whatever the gold.
    theAtt.timePrisionAttack.clear();
    // A price of 0 stands for a missing table entry, not for a free attack, so the 100000 gold
    // below must not help.
    EXPECT_EQ(subject->GetAttackRandomFloorGold(), 0);
    Gold(100000);
    EXPECT_FALSE(subject->AttackRandomFloor(false));
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(QMTimePrision, ResetOncePerDayForThirtyGold) {
    // With pay false the gold is not tested, so 0 gold passes, but the daily mark refuses even
    // then. With pay true the limit lies between 29 and 30.
    struct Case {
        const char* what;
        bool used;
        bool pay;
        int gold;
        const char* toast;
        bool passes;
    } cases[] = {
        {"used today", true, false, 100, "每天只能重置一次", false},
        {"free test", false, false, 0, "", true},
        {"29 gold", false, true, 29, "", false},
        {"30 gold", false, true, 30, "", true},
    };
    for (const Case& c : cases) {
        subject->resetUsed = c.used;
        Gold(c.gold);
        EXPECT_EQ(subject->TestReset(c.pay), c.passes) << c.what;
        EXPECT_EQ(TakeToast(), c.toast) << c.what;
    }
    Gold(30);
    subject->resetUsed = false;
    EXPECT_TRUE(subject->Reset());
    Gold(29);
    EXPECT_FALSE(subject->Reset());
    // One frame for two calls: the second Reset fails at 29 gold. The TestReset calls above have
    // sent nothing either, since their frames would still be waiting here.
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(357, {})}));

    subject->QueryTopList();
    subject->QueryPetTopList();
    subject->QueryCommonTopList(3);
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(361, {}), Frame(387, {}), IntFrame(388, 3)}));
}

TEST_F(QMTimePrision, AnswersReachTheLeadHerosTower) {
    Floors(60);
    Buff(0, 1, 10);
    Buff(2, 4, 6);
    // Without a lead hero, or one without the tower, nothing changes.
    Receive(IntFrame(358, 40));
    App()->setLeadHero(subject_test_support::MakeHero(1));
    Receive(IntFrame(358, 40));
    EXPECT_TRUE(fired.empty());

    App()->setLeadHero(hero);
    Receive(IntFrame(358, 40));
    Receive(IntFrame(359, 2));
    Receive(IntFrame(360, 33));
    // 362 carries a kind and a value. The second answer for kind 4 takes the place of the first,
    // so the sum below is row 2's 6 plus 7, not 6 + 30 + 7.
    Receive(Frame(362, capturing_app_support::Cat(ZigZag(4), ZigZag(30))));
    Receive(Frame(362, capturing_app_support::Cat(ZigZag(4), ZigZag(7))));
    EXPECT_EQ(subject->highestFloor, 40u);
    EXPECT_EQ(subject->todayFloor, 2u);
    EXPECT_TRUE(subject->HasFloorComplete(33));
    EXPECT_EQ(subject->GetBuffValue(Tessarine::BDC_PhysicDamage), 6 + 7) << "the extra buff is replaced";
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{0, 40}, {1, 2}, {3, 33}, {4, 30}, {4, 7}}));

    // A reset answer: non-zero marks the reset used, 0 (like a new day) clears it.
    struct Case {
        const char* what;
        int value;
        bool used;
    } cases[] = {{"answer 1", 1, true}, {"answer 0", 0, false}, {"new day", -1, false}};
    for (const Case& c : cases) {
        // Each round first fills the state and sets the reset mark to the opposite of what is
        // expected, so a handler that does nothing fails. The value -1 picks the direct call for a
        // new day.
        subject->todayFloor = 5;
        subject->CompleteFloor(3, 0);
        subject->OnAddExtraBuff(Tessarine::BDC_MaxLife, 9);
        subject->resetUsed = !c.used;
        TakeFired();
        if (c.value < 0)
            subject->OnNextDayUpdateSubject();
        else
            Receive(IntFrame(357, c.value));
        EXPECT_EQ(subject->resetUsed, c.used) << c.what;
        EXPECT_EQ(subject->todayFloor, 0u) << c.what;
        EXPECT_TRUE(subject->completed.empty()) << c.what;
        EXPECT_TRUE(subject->extraBuffs.empty()) << c.what;
        // 10 is the buff of row 0, which counts even at floor 0; a surviving extra buff would make
        // it 19.
        EXPECT_EQ(subject->GetBuffValue(Tessarine::BDC_MaxLife), 10) << c.what << ": row 0 only";
        EXPECT_EQ(TakeFired(), (std::vector<Fired>{{2, c.used ? 1 : 0}})) << c.what;
    }
    EXPECT_TRUE(TakeFrames().empty()) << "answers are not answered";
}

TEST_F(QMTimePrision, MadeByNameAndHeldByTheHerosTypedPointer) {
    QMSubjectFactory::RegisterAllFactory();
    EXPECT_TRUE(subject_test_support::As<QMTimePrisionSubject>(QMSubjectFactory::CreateSubject("TimePrision")));

    stl::shared_ptr<QMHeroUnit> loaded = subject_test_support::MakeHero(1);
    ASSERT_TRUE(loaded->FinishLoad());
    ASSERT_TRUE(loaded->timePrisionSubject);
    // Compares addresses, so the typed pointer must be the very subject in the hero's list and not
    // a second one.
    EXPECT_EQ(loaded->timePrisionSubject.get(), loaded->FindSubject("TimePrision").get());
    EXPECT_EQ(loaded->timePrisionSubject->get_Version(), 1);
}

}  // namespace qmtimeprisionsubject_test
