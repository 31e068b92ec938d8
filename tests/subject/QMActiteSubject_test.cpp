// The activeness subject: its page (load, save, order), the day's points,
// the chest flags and request, the new day, the server's counts lighting the
// main button, and packet 386 through the dispatch.

#include "subject/QMActiteSubject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "net/NetDispatch.h"
#include "net/packets/ProgressPackets.h"
#include "subject/ProgressPacketHandlers.h"
#include "support/GameTestSupport.h"
#include "support/MainLayerHooksTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "unit/QMHeroUnit.h"

namespace qmactitesubject_test {

using capturing_app_support::Bytes;
using Tessarine::ActiveItem;
using Tessarine::ActiveTable;
using Tessarine::QMActiteSubject;
using Tessarine::QMHeroUnit;
using Tessarine::st_activetable;
using Tessarine::theAtt;

// The row's id is the task type and value2 is the count at which the task is done.
ActiveTable TaskRow(int type, int target) {
    ActiveTable row;
    row.id = type;
    row.text1 = "活动";
    row.value2 = target;
    row.value4 = 5;
    return row;
}

// The four values are the points needed for chests 0 to 3, in rising order.
ActiveItem Thresholds(int a, int b, int c, int d) {
    ActiveItem row;
    row.text = "活跃宝箱";
    row.value1 = a;
    row.value2 = b;
    row.value3 = c;
    row.value4 = d;
    return row;
}

// Types 0, 5, 10 with targets 5, 1, 3; thresholds 20, 50, 80, 120.
class ActiveSubject : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        // The tables are saved before the first step that can fail, because TearDown restores them
        // even after a failed SetUp and would otherwise put back empty lists.
        savedTasks = theAtt.activeTables;
        savedChests = theAtt.activeItems;
        theAtt.activeTables = {TaskRow(0, 5), TaskRow(5, 1), TaskRow(10, 3)};
        theAtt.activeItems = {Thresholds(20, 50, 80, 120)};
        // The test tables are already in place when the application starts and the subject is
        // made.
        ASSERT_NO_FATAL_FAILURE(Start("active_subject"));
        Tessarine::RegisterProgressPacketHandlers();
        hero = QMHeroUnit::make();
        App()->setLeadHero(hero);
        subject = stl::shared_ptr<QMActiteSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        // The direct field is set besides the subject list, so both ways lead from the hero to the
        // same subject.
        hero->activeSubject = subject;
        Tessarine::AppDelegate::setSceneHooks(&hooks);
        TakeFrames();
    }
    void TearDown() override {
        Tessarine::NetDispatch::SetGamePacketHandler(386, nullptr);
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        // The fixture lets go of its hero and subject before the application is released.
        hero.reset();
        subject.reset();
        ReleaseApp();
        Stop();
        theAtt.activeTables = savedTasks;
        theAtt.activeItems = savedChests;
    }

    // The calls and frames caused by entering are discarded, so each test's first Take starts from
    // an empty record.
    void EnterTown() {
        ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
        TakeFrames();
        hooks.Take();
    }
    // The mode 1 makes the subject read from the parsed document. The assertions need a void
    // function, and a failure here ends only this helper, so the checks after a Load still run.
    void Load(const std::string& text) {
        kdx_singlebyte::XmlParse doc;
        ASSERT_NE(nullptr, doc.Parse(text.c_str(), static_cast<unsigned long>(-1)));
        ASSERT_TRUE(subject->SerializeXml(doc, 1, 0));
    }
    // "type:count:done" per task, in the subject's order.
    std::string Tasks() const {
        // Order is part of the string, so a single comparison checks the sorting, the counts and
        // the done marks together.
        std::string out;
        for (const st_activetable& task : subject->tasks) {
            if (!out.empty()) out += " ";
            out += std::to_string(task.ntype) + ":" + std::to_string(task.curnum) + (task.done ? ":done" : "");
        }
        return out;
    }
    static Bytes Active(unsigned int type, unsigned int value, unsigned int kind) {
        Tessarine::NetPacket_Active packet(386);
        packet.activityType = type;
        packet.value = value;
        packet.kind = kind;
        return test_support::PacketFrame(packet);
    }

    std::vector<ActiveTable> savedTasks;
    std::vector<ActiveItem> savedChests;
    main_layer_hooks_support::RecordingMainLayerHooks hooks;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMActiteSubject> subject;
};

TEST_F(ActiveSubject, LoadMarksReachedTargetsAndPutsUnfinishedTasksFirst) {
    // The targets are 5, 1 and 3, so 0:5 and 10:4 are done while 5:0 and 0:2 are not. Unfinished
    // tasks move to the front, and within each group the page's order stays.
    Load("<Active GetGoodsFlg=\"5\">"
         "<active ntype=\"0\" curnum=\"5\"/>"
         "<active ntype=\"5\" curnum=\"0\"/>"
         "<active ntype=\"10\" curnum=\"4\"/>"
         "<active curnum=\"2\"/>"
         "</Active>");
    // A count equal to its target is done; a missing type reads as 0.
    EXPECT_EQ("5:0 0:2 0:5:done 10:4:done", Tasks());
    // The day's points are the sum of the counts: 5 + 0 + 4 + 2 = 11.
    EXPECT_EQ(11u, subject->GetCurActiveNum());
    // The flags 5 are binary 101, so chests 0 and 2 read as taken. Index 32 is outside a 32-bit
    // shift and must give false, not wrap round to bit 0.
    const bool expected[] = {true, false, true, false, false, false, false, false, false};
    for (unsigned int i = 0; i < 9; ++i) EXPECT_EQ(expected[i], subject->IsComplete(i)) << i;
    EXPECT_FALSE(subject->IsComplete(32));

    // Loading again replaces the list.
    Load("<Active><active ntype=\"5\" curnum=\"1\"/></Active>");
    EXPECT_EQ("5:1:done", Tasks());
    // The second page has no flags attribute, so the old 5 must fall to 0 and not linger.
    EXPECT_EQ(0, subject->GetGoodsFlg);
}

TEST_F(ActiveSubject, SaveWritesOneChildPerTaskAndReadsBackTheSame) {
    Load("<Active GetGoodsFlg=\"9\"><active ntype=\"10\" curnum=\"1\"/><active ntype=\"0\" curnum=\"7\"/></Active>");
    kdx_singlebyte::XmlParse saved;
    ASSERT_TRUE(subject->SerializeXml(saved, 0, 0));
    // Saving into a document that already has the children must not append a second set: two tasks
    // still give two children.
    ASSERT_TRUE(subject->SerializeXml(saved, 0, 0)) << "saving twice keeps one child per task";
    long pos = 0;
    int children = 0;
    while (saved.FindNextNode(pos, "active")) ++children;
    EXPECT_EQ(2, children);

    stl::shared_ptr<QMActiteSubject> copy = stl::shared_ptr<QMActiteSubject>::make();
    // The copy recomputes its done marks while loading. With targets 3 and 5, 10:1 stays open and
    // 0:7 is done, as in the source.
    ASSERT_TRUE(copy->SerializeXml(saved, 1, 0));
    ASSERT_EQ(subject->tasks.size(), copy->tasks.size());
    for (size_t i = 0; i < copy->tasks.size(); ++i) {
        EXPECT_EQ(subject->tasks[i].ntype, copy->tasks[i].ntype);
        EXPECT_EQ(subject->tasks[i].curnum, copy->tasks[i].curnum);
        EXPECT_EQ(subject->tasks[i].done, copy->tasks[i].done);
    }
    EXPECT_EQ(9, copy->GetGoodsFlg);
}

TEST_F(ActiveSubject, TheDaysPointsDoNotWrap) {
    Load("<Active><active ntype=\"0\" curnum=\"4294967295\"/><active ntype=\"5\" curnum=\"4294967295\"/></Active>");
    // Twice 4294967295 is 8589934590, which needs a sum wider than 32 bits.
    EXPECT_EQ(8589934590ull, subject->GetCurActiveNum());
}

TEST_F(ActiveSubject, AnEmptyTaskTableMarksNothingDone) {
    // Without rows there is no target and no last row to clamp to, so even a count of 100 stays
    // unmarked, both on loading and on a later count.
    theAtt.activeTables.clear();
    Load("<Active><active ntype=\"3\" curnum=\"100\"/></Active>");
    EXPECT_EQ("3:100", Tasks());
    subject->SynActiveTypeNum(3, 200);
    EXPECT_EQ("3:200", Tasks());
}

// A type no row names takes the row at its index, clamped to the last row.
TEST_F(ActiveSubject, AKindWithoutItsRowUsesTheClampedRow) {
    // Type 1 takes the row at index 1, whose target is 1, so a count of 1 is done. Types 98 and 99
    // lie past the end and take the last row with target 3: a count of 2 is open and 3 is done.
    Load("<Active><active ntype=\"1\" curnum=\"1\"/><active ntype=\"99\" curnum=\"3\"/>"
         "<active ntype=\"98\" curnum=\"2\"/></Active>");
    EXPECT_EQ("98:2 1:1:done 99:3:done", Tasks());
}

TEST_F(ActiveSubject, ClearStartsTheDayFromTheTable) {
    Load("<Active GetGoodsFlg=\"15\"><active ntype=\"0\" curnum=\"9\"/></Active>");
    // The old list is dropped, not reset in place: one loaded task becomes three, in the table's
    // order, each at 0, and the chest flags go too.
    subject->Clear();
    EXPECT_EQ("0:0 5:0 10:0", Tasks());
    EXPECT_EQ(0, subject->GetGoodsFlg);
    EXPECT_EQ(0u, subject->GetCurActiveNum());
}

TEST_F(ActiveSubject, GetGoodsAsksForTheChestByIndex) {
    // The first and the last chest are asked for. The body is three little-endian 32-bit fields:
    // type 0, the chest index as the value, and kind 1.
    for (unsigned int i : {0u, 3u}) {
        subject->GetGoods(i);
        const std::vector<Bytes> frames = TakeFrames();
        ASSERT_EQ(1u, frames.size());
        EXPECT_EQ(capturing_app_support::Frame(386, {0, 0, 0, 0, static_cast<unsigned char>(i), 0, 0, 0, 1, 0, 0, 0}),
                  frames[0]);
    }
}

TEST_F(ActiveSubject, CountsMarkTasksAndLightTheButtonWhenAChestCanBeOpened) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    subject->Clear();
    struct Case {
        const char* what;
        uint8_t flags;
        unsigned int type, count;
        std::string tasks;
        std::string calls;
    };
    // The cases build on each other, as the counts stay. The third gives 5 + 15 = 20 points,
    // exactly the first threshold. The fourth gives 220, past all four, with only bit 3 taken, so
    // lower chests are still open. The last changes no task, but at 221 points flags 0x7 leave
    // chest 3 to open.
    const Case cases[] = {
        {"below every threshold", 0, 0, 4, "0:4 5:0 10:0", ""},
        {"equal to the target is done, and sorted last", 0, 0, 5, "5:0 10:0 0:5:done", ""},
        {"the first threshold reached", 0, 10, 15, "5:0 10:15:done 0:5:done", "setMainBtnEffect(37,1)"},
        {"only chest 3 opened still lights", 0x8, 5, 200, "5:200:done 10:15:done 0:5:done",
         "setMainBtnEffect(37,1)"},
        {"every reached chest opened", 0xF, 0, 6, "5:200:done 10:15:done 0:6:done", ""},
        {"an unknown type only counts", 0x7, 77, 1, "5:200:done 10:15:done 0:6:done", "setMainBtnEffect(37,1)"},
    };
    for (const Case& c : cases) {
        // The flags are set before the count arrives, since the count's handling is what compares
        // them with the thresholds reached.
        subject->GetGoodsFlg = c.flags;
        subject->SynActiveTypeNum(c.type, c.count);
        EXPECT_EQ(c.tasks, Tasks()) << c.what;
        EXPECT_EQ(c.calls, hooks.Take()) << c.what;
    }
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(ActiveSubject, NoChestTableOrNoMainLayerLightsNothing) {
    subject->Clear();
    // The 500 points pass every threshold and no chest is taken, so only the absent layer can keep
    // the button dark.
    subject->SynActiveTypeNum(0, 500);
    EXPECT_EQ("", hooks.Take()) << "no main game layer";
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    theAtt.activeItems.clear();
    subject->SynActiveTypeNum(0, 600);
    // The count is still stored and marked with an empty chest table; only the lighting depends on
    // the thresholds.
    EXPECT_EQ("5:0 10:0 0:600:done", Tasks());
    EXPECT_EQ("", hooks.Take());
}

TEST_F(ActiveSubject, WithoutAnOwnerACountChangesNothing) {
    // This subject is not added to a hero. Clear works from the table alone and gives three tasks,
    // but a count needs the owner and is dropped.
    stl::shared_ptr<QMActiteSubject> loose = stl::shared_ptr<QMActiteSubject>::make();
    loose->Clear();
    loose->SynActiveTypeNum(0, 9);
    ASSERT_EQ(3u, loose->tasks.size());
    EXPECT_EQ(0u, loose->GetCurActiveNum());
}

TEST_F(ActiveSubject, ThePacketWaitsForTheMainLayer) {
    Load("<Active GetGoodsFlg=\"1\"><active ntype=\"0\" curnum=\"2\"/></Active>");
    // One packet of each known kind arrives before the layer exists. None may touch the subject:
    // the new day would rebuild the list, 0xF would replace the flags, and 30 would change the
    // count.
    Receive(Active(0, 0, 2));
    Receive(Active(0, 0xF, 1));
    Receive(Active(0, 30, 0));
    EXPECT_EQ("0:2", Tasks());
    EXPECT_EQ(1, subject->GetGoodsFlg);
    EXPECT_EQ("", hooks.Take());
}

TEST_F(ActiveSubject, ThePacketKindsReachTheSubjectAndTheScreen) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    Load("<Active GetGoodsFlg=\"1\"><active ntype=\"0\" curnum=\"2\"/></Active>");

    Receive(Active(0, 0x6, 1));
    // The packet's flags replace the old ones; joining them to the earlier 1 would give 7.
    EXPECT_EQ(6, subject->GetGoodsFlg);
    EXPECT_EQ("refreshActiveLayre(1)", hooks.Take());

    Receive(Active(0, 5, 0));
    EXPECT_EQ("0:5:done", Tasks());
    EXPECT_EQ("", hooks.Take()) << "5 points reach no threshold";
    // With 25 points the first threshold of 20 is passed, and flags 6 leave bit 0 clear. Chests 1
    // and 2 are marked taken, and chest 3 is far from its 120.
    Receive(Active(0, 25, 0));
    EXPECT_EQ("setMainBtnEffect(37,1)", hooks.Take()) << "chest 0 can be opened";

    // The new day clears the subject and then refreshes the dialog with 0, where taken awards
    // passed 1.
    Receive(Active(0, 0, 2));
    EXPECT_EQ("0:0 5:0 10:0", Tasks());
    EXPECT_EQ(0, subject->GetGoodsFlg);
    EXPECT_EQ("refreshActiveLayre(0)", hooks.Take());

    Receive(Active(0, 3, 9));
    EXPECT_EQ("", hooks.Take()) << "unknown kind";
    EXPECT_TRUE(TakeFrames().empty()) << "replies are not answered";
}

}  // namespace qmactitesubject_test
