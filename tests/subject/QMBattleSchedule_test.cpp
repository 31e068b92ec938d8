// The stage grade table: nibbles and growth, refused grades and stage ids,
// the base64 page, the treasure-box test and request, creation by name with
// the hero's typed pointer, and packet 112 through the receive dispatch.

#include "subject/QMBattleSchedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../tables/TableTestSupport.h"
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
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace qmbattleschedule_test {

using capturing_app_support::Bytes;
using Tessarine::BattleEvaluation;
using Tessarine::QMBattleSchedule;
using Tessarine::QMHeroUnit;
using Tessarine::QMSubjectFactory;

// Comparable by value so that a whole vector of events can be checked with one EXPECT_EQ, which
// pins the number and order of events as well as their contents.
struct Fired {
    unsigned stage;
    int grade;
    bool operator==(const Fired& o) const { return stage == o.stage && grade == o.grade; }
};

// A subject as the hero holds it, with its event recorded.
class ScheduleFixture : public ::testing::Test {
protected:
    // The delegate is attached once per test and captures the fixture. A test that calls
    // Initialize again does not subscribe again, yet still expects its events in fired.
    void SetUp() override {
        subject = stl::shared_ptr<QMBattleSchedule>::make();
        ASSERT_TRUE(subject->Initialize(nullptr, 8, nullptr));
        subject->event += KDX::Delegate<void(QMBattleSchedule*, unsigned, BattleEvaluation)>(
            [this](QMBattleSchedule* from, unsigned stage, BattleEvaluation grade) {
                EXPECT_EQ(from, subject.get());
                fired.push_back(Fired{stage, static_cast<int>(grade)});
            });
    }

    // Loads a page whose text is given.
    void LoadPage(const char* text) {
        // The node is built by hand and its text is the whole page. The second argument of
        // SerializeXml picks the direction: 1 loads from the node, 0 writes to it.
        REF<kdx_singlebyte::XmlNode> node;
        node.CreateInstance(kdx_singlebyte::XString("BattleSchedule"));
        node->m_NameText.value = text;
        EXPECT_TRUE(subject->SerializeXml(*node, 1, 0));
    }

    stl::shared_ptr<QMBattleSchedule> subject;
    std::vector<Fired> fired;
};

// A second name for the same fixture, which gives the plain grade tests their own suite name
// without another class.
typedef ScheduleFixture QMBattleScheduleGrades;

// Stage ids start at 1 and eight grades share a 32-bit word, so stage s lives in word (s - 1) / 8
// at bit 4 * ((s - 1) % 8). Stage 16 gives word 1, bit 28, hence 3 << 28 = 0x30000000; stage 25
// gives word 3, bit 0.
TEST_F(QMBattleScheduleGrades, EachStageHasItsNibble) {
    struct Case {
        unsigned stage;
        int grade;
        size_t word;
        uint32_t bits;
    } cases[] = {
        {1, 5, 0, 0x5u}, {2, 1, 0, 0x10u},        {8, 4, 0, 0x40000000u},
        {9, 2, 1, 0x2u}, {16, 3, 1, 0x30000000u}, {25, 3, 3, 0x3u},
    };
    for (const Case& c : cases) {
        // Starts the case from an empty table. Without it the words set by earlier cases would
        // fail the check below that every other word is 0.
        ASSERT_TRUE(subject->Initialize(nullptr, 8, nullptr));
        fired.clear();
        EXPECT_TRUE(subject->SetSchedule(c.stage, static_cast<BattleEvaluation>(c.grade))) << c.stage;
        // Even stage 1 allocates ten words, because the table grows in steps of ten and not to the
        // exact word needed.
        ASSERT_EQ(subject->grades.size(), 10u) << c.stage;
        for (size_t w = 0; w < subject->grades.size(); ++w)
            EXPECT_EQ(subject->grades[w], w == c.word ? c.bits : 0u) << c.stage << " word " << w;
        EXPECT_EQ(subject->GetSchedule(c.stage), c.grade) << c.stage;
        EXPECT_TRUE(subject->IsBattleCompleted(c.stage)) << c.stage;
        // The next stage must still read 0. For stages 8 and 16 that neighbour is in the following
        // word, for the others it is the next nibble of the same word.
        EXPECT_EQ(subject->GetSchedule(c.stage + 1), 0) << c.stage;
        EXPECT_EQ(fired, (std::vector<Fired>{{c.stage, c.grade}})) << c.stage;
    }
}

TEST_F(QMBattleScheduleGrades, GrowsToTheNextTenWordsAndALowerGradeOverwrites) {
    // Stage 0 has no nibble, since ids start at 1, so it reads as grade 0 and not completed. Stage
    // 25 would need word 3 of a table that is still empty; reading it also gives 0.
    EXPECT_EQ(subject->GetSchedule(0), 0);
    EXPECT_FALSE(subject->IsBattleCompleted(0));
    EXPECT_EQ(subject->GetSchedule(25), 0) << "past the empty table";

    // The third argument is false here and left at its default elsewhere. The event is expected in
    // both cases, as {25, 3} heads the list at the end of the test.
    EXPECT_TRUE(subject->SetSchedule(25, Tessarine::BE_ThreeStars, false));
    EXPECT_EQ(subject->grades.size(), 10u);
    EXPECT_EQ(subject->grades[3], 3u);
    // Index 10 is the first past ten words: twenty.
    EXPECT_TRUE(subject->SetSchedule(81, Tessarine::BE_OneStar));
    EXPECT_EQ(subject->grades.size(), 20u);
    // Stage 80 is the last nibble of word 9, (80 - 1) / 8 = 9, so ten words hold exactly stages 1
    // to 80 and 81 is the first that forces growth.
    EXPECT_TRUE(subject->SetSchedule(80, Tessarine::BE_FiveStars));
    EXPECT_EQ(subject->grades.size(), 20u);

    // Going from 3 down to 1 shows that the old nibble is cleared before the new one is stored:
    // merely OR-ing the bits would leave 3 | 1 = 3.
    EXPECT_TRUE(subject->SetSchedule(25, Tessarine::BE_OneStar));
    EXPECT_EQ(subject->GetSchedule(25), 1);
    // Grade 0 is a valid value to set. It returns true, fires an event like any other grade and
    // makes the stage uncompleted again.
    EXPECT_TRUE(subject->SetSchedule(25, Tessarine::BE_None));
    EXPECT_EQ(subject->GetSchedule(25), 0);
    EXPECT_FALSE(subject->IsBattleCompleted(25));
    EXPECT_EQ(subject->GetSchedule(80), 5) << "its neighbour untouched";
    EXPECT_EQ(fired, (std::vector<Fired>{{25, 3}, {81, 1}, {80, 5}, {25, 1}, {25, 0}}));
}

TEST_F(QMBattleScheduleGrades, RefusedGradesAndStagesChangeNothing) {
    table_test_support::StartLogCapture();
    // Accepted grades run from 0 to 5. A bad grade or stage 0 is refused silently, while an id
    // above the bound leaves one log entry. The bound matters because the id decides the table
    // size: 0xFFFFFFFF would ask for more than 536 million words, about 2 GiB.
    struct Case {
        const char* what;
        unsigned stage;
        int grade;
        bool logged;
    } cases[] = {
        {"grade 6", 1, 6, false},
        {"a negative grade", 1, -1, false},
        {"stage 0", 0, 3, false},
        {"one past the bound", QMBattleSchedule::c_MaxStageId + 1, 1, true},
        {"the largest id", 0xFFFFFFFFu, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(subject->SetSchedule(c.stage, static_cast<BattleEvaluation>(c.grade))) << c.what;
        // The table must still be empty, so the refusal has to come before any growth and not just
        // before the store.
        EXPECT_TRUE(subject->grades.empty()) << c.what;
        EXPECT_EQ(table_test_support::TakeLog().size(), c.logged ? 1u : 0u) << c.what;
    }
    EXPECT_TRUE(fired.empty());
    table_test_support::StopLogCapture();

    // The bound itself is a stage like any other.
    EXPECT_TRUE(subject->SetSchedule(QMBattleSchedule::c_MaxStageId, Tessarine::BE_TwoStars));
    EXPECT_EQ(subject->GetSchedule(QMBattleSchedule::c_MaxStageId), 2);
    // The bound need not fall on a multiple of 80 stages, so the test asks for two things: the
    // size is still a multiple of ten words, and eight grades per word reach the last stage.
    EXPECT_EQ(subject->grades.size() % 10, 0u);
    EXPECT_GE(subject->grades.size() * 8, static_cast<size_t>(QMBattleSchedule::c_MaxStageId));
}

TEST_F(QMBattleScheduleGrades, ThePageIsTheBase64OfTheWords) {
    // "AQIDBAU=": bytes 1 2 3 4 5, two words, the second holding only the fifth byte.
    LoadPage("AQIDBAU=");
    // Bytes fill the words from the low end, so 1 2 3 4 become 0x04030201. Stage 1 is the low
    // nibble of the first byte (1), stage 2 its high nibble (0), and stage 9 the low nibble of the
    // fifth byte (5).
    EXPECT_EQ(subject->grades, (std::vector<uint32_t>{0x04030201u, 0x5u}));
    EXPECT_EQ(subject->GetSchedule(1), 1);
    EXPECT_EQ(subject->GetSchedule(2), 0);
    EXPECT_EQ(subject->GetSchedule(9), 5);
    EXPECT_TRUE(fired.empty()) << "a page fires nothing";

    // Empty text, or text that decodes to nothing, keeps the table.
    LoadPage("");
    LoadPage(" \n ");
    EXPECT_EQ(subject->grades.size(), 2u);

    // A shorter page shortens the table; a partial last word keeps its upper bytes.
    subject->grades = {0x11111111u, 0x22222222u, 0x33333333u};
    // Two bytes round up to one word, so the table shrinks from three words to one. Only the low
    // half of 0x11111111 is overwritten, which gives 0x111100FF; the upper half is left from the
    // old table.
    LoadPage("/wA=");  // bytes ff 00
    EXPECT_EQ(subject->grades, (std::vector<uint32_t>{0x111100FFu}));

    // Writing stores every word's bytes; an empty table writes nothing.
    subject->grades = {0x04030201u, 0x5u};
    // Two words are written as eight bytes, 1 2 3 4 5 0 0 0, so the text is longer than the
    // five-byte page loaded above although both describe the same grades.
    REF<kdx_singlebyte::XmlNode> written;
    written.CreateInstance(kdx_singlebyte::XString("BattleSchedule"));
    EXPECT_TRUE(subject->SerializeXml(*written, 0, 0));
    EXPECT_STREQ(written->m_NameText.value.c_str(), "AQIDBAUAAAA=");
    subject->grades.clear();
    REF<kdx_singlebyte::XmlNode> empty;
    empty.CreateInstance(kdx_singlebyte::XString("BattleSchedule"));
    EXPECT_TRUE(subject->SerializeXml(*empty, 0, 0));
    EXPECT_TRUE(empty->m_NameText.value.IsEmpty());
    EXPECT_TRUE(empty->m_Nodes.empty()) << "no minors written";
}

// The application capturing its frames, a running scene for the toasts, and
// test records in the level and item tables.
class QMBattleScheduleApp : public ScheduleFixture, protected capturing_app_support::CapturingApp {
protected:
    // The scene must be running before any toast can be shown, and cocos2d only makes the scene
    // passed to runWithScene current during a turn of the main loop, hence the single mainLoop
    // call.
    void SetUp() override {
        ScheduleFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("subject_schedule"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        Tessarine::RegisterBattleSchedulePacketHandlers();
    }
    void TearDown() override {
        // The handler and the table records are shared by the whole process, so they are taken
        // back here; otherwise later tests would find them. App() is checked because Start may
        // have failed, and the lead hero is let go while the application still exists.
        Tessarine::NetDispatch::SetGamePacketHandler(112, nullptr);
        table_test_support::StopLogCapture();
        for (const REF<Tessarine::BattleStageDLevelAttribute>& r : levels) Remove(Levels(), r.get());
        for (const REF<Tessarine::ItemAttribute>& r : items) Remove(Items(), r.get());
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        Tessarine::TipInfoLayer::purgeData();
        QMSubjectFactory::ClearAllFactory();
        ReleaseApp();
        Stop();
    }

    static Tessarine::_AttributeList<Tessarine::BattleStageDLevelAttribute>& Levels() {
        return Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::BattleStageDLevelAttribute>(
            "db/BattleStageDLevelAttribute.xml");
    }
    static Tessarine::_AttributeList<Tessarine::ItemAttribute>& Items() {
        return Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::ItemAttribute>(
            "db/ItemAttribute.xml");
    }

    // Builds a recognisable id from a kind and a record id; the id must stay below 1 << 24 or it
    // would run into the kind. Guid(0x7B, 9301) has Data1 0x7B002455.
    static _GUID Guid(uint32_t kind, uint32_t id) {
        _GUID g = {};
        g.Data1 = (kind << 24) | id;
        g.Data4[7] = static_cast<unsigned char>(kind);
        return g;
    }

    // Inserts before the first record whose ID is not smaller, which keeps the list sorted by ID,
    // and enters the record in the guid map too. The copy in added is what TearDown uses to remove
    // it again.
    template <class T>
    static void Insert(Tessarine::_AttributeList<T>& table, std::vector<REF<T>>& added,
                       const REF<T>& record) {
        size_t at = 0;
        while (at < table.records.size() && table.records[at]->ID < record->ID) ++at;
        table.records.insert(table.records.begin() + static_cast<std::ptrdiff_t>(at), record);
        table.guidMap.emplace(record->Guid, record);
        added.push_back(record);
    }
    // Undoes Insert in both containers. The list entry is found by pointer and not by ID, so
    // another record with the same ID is left alone.
    template <class T>
    static void Remove(Tessarine::_AttributeList<T>& table, T* record) {
        table.guidMap.erase(record->Guid);
        for (size_t i = 0; i < table.records.size(); ++i) {
            if (table.records[i].get() == record) {
                table.records.erase(table.records.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }

    // A treasure level whose box names itemId.
    void Level(uint32_t id, uint32_t itemId) {
        REF<Tessarine::BattleStageDLevelAttribute> level;
        level.CreateInstance(Tessarine::_Ctor());
        level->ID = id;
        level->Guid = Guid(0x7B, id);
        level->Type = Tessarine::BST_TreasureBox;
        // Uses the same kind, 0x7C, as Item() below, so the box finds its item exactly when Item()
        // was called with the same id.
        level->ItemList = Guid(0x7C, itemId);
        Insert(Levels(), levels, level);
    }
    void Item(uint32_t id) {
        REF<Tessarine::ItemAttribute> item;
        item.CreateInstance(Tessarine::_Ctor());
        item->ID = id;
        item->Guid = Guid(0x7C, id);
        Insert(Items(), items, item);
    }

    static std::string TakeToast() { return test_support::TakeToast(); }

    static Bytes Frame(Tessarine::NetPacket& packet) { return test_support::PacketFrame(packet); }
    static Bytes IntFrame(unsigned short id, int value) { return test_support::IntPacketFrame(id, value); }
    static Bytes IntIntFrame(unsigned short id, int a, int b) { return test_support::IntIntPacketFrame(id, a, b); }

    // A lead hero holding the subject under test.
    stl::shared_ptr<QMHeroUnit> LeadHeroWithSchedule() {
        stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
        EXPECT_TRUE(hero->AddSubject(subject));
        // The typed pointer is set by hand, next to AddSubject, to the very subject whose events
        // the fixture records.
        hero->battleSchedule = subject;
        App()->setLeadHero(hero);
        return hero;
    }

    std::vector<REF<Tessarine::BattleStageDLevelAttribute>> levels;
    std::vector<REF<Tessarine::ItemAttribute>> items;
};

TEST_F(QMBattleScheduleApp, TreasureBoxesAreTestedThenAskedFor) {
    Level(9301, 9401);
    Item(9401);
    Level(9302, 9499);  // its item has no record
    // Level and item are both valid here, so the grade set on the next line is the one thing that
    // can refuse stage 9303.
    Level(9303, 9401);
    ASSERT_TRUE(subject->SetSchedule(9303, Tessarine::BE_OneStar));

    struct Case {
        const char* what;
        unsigned stage;
        const char* toast;
    } cases[] = {
        {"no level record", 9399, "宝箱关卡配置错误"},
        {"no item record", 9302, "宝箱关卡奖励配置错误"},
        {"already opened", 9303, "关卡已通关"},
        {"a closed box", 9301, ""},
    };
    for (const Case& c : cases) {
        // An empty toast marks the case that must pass, so one column drives both the expected
        // result and the expected message.
        const bool passes = *c.toast == '\0';
        EXPECT_EQ(subject->TestOpenTreasureBox(c.stage), passes) << c.what;
        EXPECT_EQ(TakeToast(), c.toast) << c.what;
        EXPECT_TRUE(TakeFrames().empty()) << c.what << ": the test sends nothing";

        // Opening repeats the test and its toast when refused, so it is not enough to drop the
        // check in a caller. When it passes, one packet 270 with the stage id goes out.
        EXPECT_EQ(subject->OpenTreasureBox(c.stage), passes) << c.what;
        EXPECT_EQ(TakeToast(), c.toast) << c.what;
        const std::vector<Bytes> expected =
            passes ? std::vector<Bytes>{IntFrame(270, static_cast<int>(c.stage))} : std::vector<Bytes>{};
        EXPECT_EQ(TakeFrames(), expected) << c.what;
    }
}

TEST_F(QMBattleScheduleApp, Packet112SetsTheLeadHerosGrade) {
    // Without a lead hero, or one without the subject, the packet is dropped.
    Receive(IntIntFrame(112, 25, 3));
    App()->setLeadHero(QMHeroUnit::make());
    Receive(IntIntFrame(112, 25, 3));
    EXPECT_TRUE(fired.empty());

    LeadHeroWithSchedule();
    Receive(IntIntFrame(112, 25, 3));
    EXPECT_EQ(subject->grades.size(), 10u);
    EXPECT_EQ(subject->grades[3], 3u);
    EXPECT_EQ(fired, (std::vector<Fired>{{25, 3}}));

    // An id past the bound is refused with a log line, never grown to.
    table_test_support::StartLogCapture();
    fired.clear();
    // The packet carries a signed int but the subject takes an unsigned id, so -1 arrives as
    // 0xFFFFFFFF and is refused by the same bound check as the id just past the limit.
    for (int stage : {-1, static_cast<int>(QMBattleSchedule::c_MaxStageId + 1)}) {
        Receive(IntIntFrame(112, stage, 2));
        EXPECT_EQ(subject->grades.size(), 10u) << stage;
        EXPECT_TRUE(table_test_support::LogHas("QMBattleSchedule::SetSchedule")) << stage;
        table_test_support::ClearLog();
    }
    // Grade 7 on a valid stage is refused as well. fired was cleared before the loop, so the next
    // check covers this packet and the two before it.
    Receive(IntIntFrame(112, 1, 7));
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(TakeFrames().empty()) << "112 is never answered";
}

TEST_F(QMBattleScheduleApp, MadeByNameAndHeldByTheHerosTypedPointer) {
    QMSubjectFactory::RegisterAllFactory();
    EXPECT_TRUE(
        subject_test_support::As<QMBattleSchedule>(QMSubjectFactory::CreateSubject("BattleSchedule")));

    // Nothing here adds the subject by hand: after FinishLoad the hero must already have one, and
    // its typed pointer and the lookup by name must lead to the same object.
    stl::shared_ptr<QMHeroUnit> hero = subject_test_support::MakeHero(1);
    ASSERT_TRUE(hero->FinishLoad());
    ASSERT_TRUE(hero->battleSchedule);
    EXPECT_EQ(hero->battleSchedule.get(), hero->FindSubject("BattleSchedule").get());
    EXPECT_STREQ(hero->battleSchedule->get_SubjectName(), "BattleSchedule");
    EXPECT_EQ(hero->battleSchedule->get_Version(), 1);
}

}  // namespace qmbattleschedule_test
