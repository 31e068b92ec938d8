// The NPC dialog's mission entries and the commands of its mission view:
// their checks, what a tap sends and changes, the mission cap, the reward
// check, the captions and texts, and the missions with an animation.

#include "ui/screens/main/MissionFunctionEffectors.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "InteractiveTestSupport.h"
#include "app/AppDelegate.h"
#include "base/VIUnknown.h"
#include "support/GameTestSupport.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/mission/MissionAnimateLayer.h"

namespace missioneffectors_test {

using interactive_test_support::Bytes;
using interactive_test_support::InteractiveFixture;
using test_support::TakeToast;
using Tessarine::AcceptedTaskFunctionEffector;
using Tessarine::AcceptTaskFunctionEffector;
using Tessarine::CompleteTaskFunctionEffector;
using Tessarine::PopulaceFunction_Mission_Effector;
using Tessarine::PopulaceFunctionEffector;

// Builds the entry with its mission id and returns the REF that keeps it alive. Used inline, the
// temporary REF lasts until the end of the full expression, which is enough for one call. A test
// that needs the entry or its command later must keep the REF in a variable.
template <class Entry>
REF<Entry> make(unsigned id) {
    REF<Entry> entry;
    entry.CreateInstance(id);
    return entry;
}

class MissionEffectorsTest : public InteractiveFixture {
protected:
    typedef std::vector<Bytes> Frames;
    // The command of the mission view of an entry.
    static PopulaceFunctionEffector* command(const PopulaceFunction_Mission_Effector& entry) {
        // The pointer is borrowed: the entry keeps the command alive. It is null where an entry
        // has made no command, so tests check it before use.
        return entry.m_interactEffector.get();
    }
};

TEST_F(MissionEffectorsTest, EntriesOfferEachStateOfAMission) {
    addMission(1);
    addMission(2);
    addMission(3);
    addMission(4, 0, 50);
    // The second argument of hold tells whether the mission is done: 2 is held and still open, 3
    // is held and ready to hand in.
    hold(2, false);
    hold(3, true);
    // Each number is what CheckInteraction returns for that kind of entry: 0 offers it, -1 leaves
    // it out. Mission 2 reads -1, 0, -1, so only the in-progress entry is offered.
    struct Case {
        unsigned id;
        int accept, underway, complete;
    };
    const Case cases[] = {
        {1, 0, -1, -1},   // not held, acceptable
        {2, -1, 0, -1},   // held, not done
        {3, -1, -1, 0},   // held, done
        {4, -1, -1, -1},  // level 50 needed
        {99, -1, -1, -1}, // no record
    };
    // No mission satisfies more than one of the three checks, and the id without a record must
    // still give an entry that can be asked and answers -1.
    for (const Case& c : cases) {
        EXPECT_EQ(c.accept, make<AcceptTaskFunctionEffector>(c.id)->CheckInteraction(hero)) << c.id;
        EXPECT_EQ(c.underway, make<AcceptedTaskFunctionEffector>(c.id)->CheckInteraction(hero)) << c.id;
        EXPECT_EQ(c.complete, make<CompleteTaskFunctionEffector>(c.id)->CheckInteraction(hero)) << c.id;
    }
    // The ids are the ones that gave 0 in the table above, so the -1 here can only come from the
    // missing hero.
    const stl::shared_ptr<Tessarine::QMHeroUnit> none;
    EXPECT_EQ(-1, make<AcceptTaskFunctionEffector>(1)->CheckInteraction(none));
    EXPECT_EQ(-1, make<AcceptedTaskFunctionEffector>(2)->CheckInteraction(none));
    EXPECT_EQ(-1, make<CompleteTaskFunctionEffector>(3)->CheckInteraction(none));
}

TEST_F(MissionEffectorsTest, CaptionsTextsAndDefaults) {
    // This record has texts but no answers, so its commands must show the default captions. The
    // second record has its own answers, which must win over the defaults.
    Tessarine::MissionAttribute* plain = addMission(1, 0, 1, "送信");
    plain->AcceptDesc = "接受描述";
    plain->UnderwayDesc = "进行描述";
    plain->CompleteDesc = "完成描述";
    Tessarine::MissionAttribute* answered = addMission(2, 0, 1, "护送");
    answered->AcceptAnswer = "好的";
    answered->UnderwayAnswer = "还没好";
    answered->CompleteAnswer = "交给你";

    const REF<AcceptTaskFunctionEffector> accept = make<AcceptTaskFunctionEffector>(1);
    const REF<AcceptedTaskFunctionEffector> underway = make<AcceptedTaskFunctionEffector>(1);
    const REF<CompleteTaskFunctionEffector> complete = make<CompleteTaskFunctionEffector>(1);
    // An entry and its command share one classify value: for the accept entry both give 1, for the
    // in-progress entry 2, for the hand-in entry 3. The talk text comes from the record, the
    // answer is the command's title.
    struct Case {
        const PopulaceFunction_Mission_Effector* entry;
        int classify;
        const char* icon;
        const char* talk;
        const char* answer;
    };
    const Case cases[] = {
        {accept.get(), 1, "MissionAcceptable", "接受描述", "接受任务"},
        {underway.get(), 2, "MissionAccepted", "进行描述", "任务未完成"},
        {complete.get(), 3, "MissionAccomplished", "完成描述", "完成任务"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.classify, c.entry->GetEffectorClassify()) << c.icon;
        EXPECT_STREQ(c.icon, c.entry->GetIconName().c_str());
        EXPECT_STREQ("送信", c.entry->Title.c_str()) << c.icon;
        EXPECT_STREQ(c.talk, c.entry->getTalkContent().c_str()) << c.icon;
        // This has to be fatal, because the next two checks dereference the command.
        ASSERT_NE(nullptr, command(*c.entry)) << c.icon;
        EXPECT_EQ(c.classify, command(*c.entry)->GetEffectorClassify()) << c.icon;
        EXPECT_STREQ(c.answer, command(*c.entry)->Title.c_str()) << c.icon;
    }
    EXPECT_STREQ("好的", command(*make<AcceptTaskFunctionEffector>(2))->Title.c_str());
    EXPECT_STREQ("还没好", command(*make<AcceptedTaskFunctionEffector>(2))->Title.c_str());
    EXPECT_STREQ("交给你", command(*make<CompleteTaskFunctionEffector>(2))->Title.c_str());

    // Without a record: "无", and no accept or hand-in command.
    EXPECT_STREQ("无", make<AcceptTaskFunctionEffector>(99)->getTalkContent().c_str());
    EXPECT_STREQ("无", make<AcceptedTaskFunctionEffector>(99)->getTalkContent().c_str());
    EXPECT_STREQ("无", make<CompleteTaskFunctionEffector>(99)->getTalkContent().c_str());
    EXPECT_EQ(nullptr, command(*make<AcceptTaskFunctionEffector>(99)));
    EXPECT_EQ(nullptr, command(*make<CompleteTaskFunctionEffector>(99)));
    // The in-progress entry differs from the other two here: it makes its command even when the
    // mission has no record.
    EXPECT_NE(nullptr, command(*make<AcceptedTaskFunctionEffector>(99)));
}

TEST_F(MissionEffectorsTest, ACloneCopiesTheEntryAndSharesItsCommand) {
    addMission(1, 0, 1, "送信");
    const REF<AcceptTaskFunctionEffector> entry = make<AcceptTaskFunctionEffector>(1);
    // Clone returns the base type, so the casts below check that the copy kept the accept entry's
    // own class.
    REF<PopulaceFunctionEffector> copy = entry->Clone();
    const PopulaceFunction_Mission_Effector* cloned = dynamic_cast<PopulaceFunction_Mission_Effector*>(copy.get());
    ASSERT_NE(nullptr, dynamic_cast<AcceptTaskFunctionEffector*>(copy.get()));
    EXPECT_NE(entry.get(), cloned);
    EXPECT_EQ(1u, cloned->m_missionId);
    EXPECT_EQ(entry->m_mission.get(), cloned->m_mission.get());
    // The command is shared, not cloned. A change made to it through one entry is therefore seen
    // through the other as well.
    EXPECT_EQ(entry->m_interactEffector.get(), cloned->m_interactEffector.get());
    EXPECT_STREQ("送信", cloned->Title.c_str());
}

TEST_F(MissionEffectorsTest, AcceptAndHandInSendTheirRequestAndChangeTheSubject) {
    addMission(3, 0, 1, "拜见掌门");
    addMission(4, 0, 1, "讨伐山贼");
    hold(4, true);
    // Mission 3 stands in both of the NPC's lists. Once it is accepted it can no longer be
    // offered, but the second list still gives the NPC an in-progress entry for it.
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({3}, {3, 4});

    const REF<AcceptTaskFunctionEffector> accept = make<AcceptTaskFunctionEffector>(3);
    // The request carries the NPC and the mission, and the hero's missions change at once: no
    // answer packet is processed before the mission is looked up.
    EXPECT_EQ(1, command(*accept)->OnInteraction(hero, npc));
    EXPECT_EQ((Frames{IntInt(84, kNpcId, 3)}), takeFrames());
    EXPECT_TRUE(hero->missionSubject->LookforMission(3));

    const REF<CompleteTaskFunctionEffector> complete = make<CompleteTaskFunctionEffector>(4);
    // The hand-in also takes effect at once. The mission leaves the held ones and is recorded as
    // completed, two separate states that are both checked.
    EXPECT_EQ(1, command(*complete)->OnInteraction(hero, npc));
    EXPECT_EQ((Frames{IntInt(86, kNpcId, 4)}), takeFrames());
    EXPECT_FALSE(hero->missionSubject->LookforMission(4));
    EXPECT_TRUE(hero->missionSubject->IsCompleted(4));
    // Mission 3 is still in progress there: the dialog is rebuilt, not closed.
    EXPECT_EQ(1u, mainLayer->getInteractiveLayer()->getCommandCount());
    // The single command left is found under 9211, and its class shows that the list was built
    // again from the hero's new state.
    EXPECT_EQ(Tessarine::PopulaceEffector_MissionUnderway,
              mainLayer->getInteractiveLayer()->getCommandEffector(9211)->GetEffectorClassify());

    // Without an NPC nothing is sent.
    hold(4, true);
    EXPECT_EQ(0, command(*make<AcceptTaskFunctionEffector>(3))->OnInteraction(hero, nullptr));
    // Mission 4 is held and done again at this point, so the 0 comes from the missing NPC and not
    // from the state of the mission.
    EXPECT_EQ(0, command(*make<CompleteTaskFunctionEffector>(4))->OnInteraction(hero, nullptr));
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(MissionEffectorsTest, InProgressSendsNothing) {
    addMission(2, 0, 1, "送信");
    hold(2, false);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({}, {2});
    const REF<AcceptedTaskFunctionEffector> underway = make<AcceptedTaskFunctionEffector>(2);
    // With a hero and an NPC the tap counts as handled and returns 1, though nothing is sent. If
    // either one is missing it returns 0.
    EXPECT_EQ(1, command(*underway)->OnInteraction(hero, npc));
    EXPECT_EQ(0, command(*underway)->OnInteraction(hero, nullptr));
    EXPECT_EQ(0, command(*underway)->OnInteraction(stl::shared_ptr<Tessarine::QMHeroUnit>(), npc));
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_TRUE(hero->missionSubject->LookforMission(2));
}

TEST_F(MissionEffectorsTest, TheTwentyFirstMissionIsRefusedWithAToast) {
    for (unsigned id = 1; id <= 21; ++id) addMission(id);
    // Records exist for all 21 missions but only 19 are held, which leaves exactly one place below
    // the cap of 20.
    for (unsigned id = 1; id <= 19; ++id) hold(id, false);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({20, 21}, {});
    // The 20th goes.
    EXPECT_EQ(1, command(*make<AcceptTaskFunctionEffector>(20))->OnInteraction(hero, npc));
    EXPECT_EQ((Frames{IntInt(84, kNpcId, 20)}), takeFrames());
    // Clears whatever the accepted 20th mission may have shown, so that the toast read below
    // belongs to the refusal alone.
    TakeToast();
    // The 21st: the toast and nothing else.
    const REF<AcceptTaskFunctionEffector> last = make<AcceptTaskFunctionEffector>(21);
    // A refusal still returns 1. Callers cannot tell from the result whether the mission was
    // taken; the toast and the hero's missions show it.
    EXPECT_EQ(1, command(*last)->OnInteraction(hero, npc));
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ("不能再接取更多任务了", TakeToast());
    // The count stays at 20, so the check against the cap runs before the mission is added.
    EXPECT_EQ(20u, hero->missionSubject->accepted.size());
    EXPECT_FALSE(hero->missionSubject->LookforMission(21));
}

TEST_F(MissionEffectorsTest, AFailingRewardCheckSendsNothing) {
    // One award item the hero's missing backpack cannot take.
    table_test_support::StoreTableSwap<Tessarine::ItemAttribute> items(
        Tessarine::theAtt.m_ItemAttribute,
        "<Table><item ID=\"1\" Guid=\"71000001-0000-0000-0000-000000000001\" Name=\"宝箱\"/></Table>");
    Tessarine::MissionAttribute* record = addMission(4, 0, 1, "讨伐山贼");
    // An award is a pair of item Guid and count: one piece of the only item in the swapped table.
    record->AwardItems.push_back(std::make_pair(Tessarine::theAtt.m_ItemAttribute.records.at(0)->Guid, 1));
    hold(4, true);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({}, {4});
    // The mission is held and done, so the reward check is the only thing left to stop the
    // hand-in. It returns 1 with a toast, unlike the silent 0 for a mission that is not ready.
    EXPECT_EQ(1, command(*make<CompleteTaskFunctionEffector>(4))->OnInteraction(hero, npc));
    EXPECT_TRUE(takeFrames().empty());
    // The mission must stay held after the failed check, or the player would lose it without
    // getting the reward.
    EXPECT_TRUE(hero->missionSubject->LookforMission(4));
    EXPECT_EQ("背包空间已满", TakeToast());
}

TEST_F(MissionEffectorsTest, AHandInOfAMissionNotReadyDoesNothing) {
    addMission(4, 0, 1, "讨伐山贼");
    // Held but not done: the hand-in command checks the state itself and does not rely on the
    // entry having been offered.
    hold(4, false);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({}, {4});
    // The result is 0 and no frame goes out, both for the unfinished mission and for an empty hero
    // pointer.
    EXPECT_EQ(0, command(*make<CompleteTaskFunctionEffector>(4))->OnInteraction(hero, npc));
    EXPECT_EQ(0, command(*make<CompleteTaskFunctionEffector>(4))->OnInteraction(stl::shared_ptr<Tessarine::QMHeroUnit>(), npc));
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_TRUE(hero->missionSubject->LookforMission(4));
}

// A mission with a cut-scene is accepted or handed in when the scene ends:
// nothing is sent while it plays. The accept takes the NPC dialog away
// first; an unknown script leaves an empty scene whose skip still ends it.
TEST_F(MissionEffectorsTest, MissionsWithACutSceneGoOnWhenItEnds) {
    Tessarine::MissionAttribute* accepted = addMission(3);
    // Setting Data1 is enough to give a mission a cut-scene. AAnimate belongs to the accept and
    // CAnimate to the hand-in, so each mission here plays one for its own step only.
    accepted->AAnimate.Data1 = 0x1234;
    Tessarine::MissionAttribute* handed = addMission(4);
    handed->CAnimate.Data1 = 0x5678;
    hold(4, true);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({3}, {3, 4});
    Tessarine::InteractiveLayer* dialog = mainLayer->getInteractiveLayer();
    // The accept entry shows the mission view of the NPC dialog.
    EXPECT_EQ(1, make<AcceptTaskFunctionEffector>(3)->OnInteraction(hero, npc));
    ASSERT_TRUE(dialog->isVisible());

    // Above, the entry was tapped, which only opened the view. This is the command inside that
    // view, the step that starts the accept and with it the scene.
    EXPECT_EQ(1, command(*make<AcceptTaskFunctionEffector>(3))->OnInteraction(hero, npc));
    Tessarine::MissionAnimateLayer* player = mainLayer->getMissionAnimateLayer();
    ASSERT_NE(nullptr, player);
    ASSERT_FALSE(mainLayer->getUIStack().empty());
    EXPECT_EQ(player, mainLayer->getUIStack().back().node);
    EXPECT_FALSE(dialog->isVisible()) << "the NPC dialog left first";
    EXPECT_TRUE(takeFrames().empty());
    // While the scene is on top the accept is only pending: neither the request nor the hero's
    // missions may show it yet.
    EXPECT_FALSE(hero->missionSubject->LookforMission(3));
    // Skipping ends the scene and runs the pending accept, so the frame and the held mission
    // appear together, and only now.
    player->btnIgnoreCallback(nullptr);
    EXPECT_EQ((Frames{IntInt(84, kNpcId, 3)}), takeFrames());
    EXPECT_TRUE(hero->missionSubject->LookforMission(3));

    // The hand-in goes through the same player layer, which must be back on top of the stack. This
    // also needs the first pending step to be finished, or the skip below could send the accept
    // again.
    EXPECT_EQ(1, command(*make<CompleteTaskFunctionEffector>(4))->OnInteraction(hero, npc));
    EXPECT_EQ(player, mainLayer->getUIStack().back().node);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_TRUE(hero->missionSubject->LookforMission(4));
    // The second skip must send just the hand-in of mission 4. The exact list of frames would also
    // show a repeated accept of mission 3.
    player->btnIgnoreCallback(nullptr);
    EXPECT_EQ((Frames{IntInt(86, kNpcId, 4)}), takeFrames());
    EXPECT_FALSE(hero->missionSubject->LookforMission(4));
    EXPECT_TRUE(hero->missionSubject->IsCompleted(4));
}

TEST_F(MissionEffectorsTest, EntryTapsOpenTheMissionViewOrFallBack) {
    addMission(2, 0, 1, "送信");
    addMission(3, 0, 1, "拜见掌门");
    addMission(4, 0, 1, "讨伐山贼");
    hold(2, false);
    hold(4, true);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({3}, {2, 4});
    Tessarine::InteractiveLayer* shown = mainLayer->getInteractiveLayer();
    struct Case {
        const char* what;
        // The entries are kept under their common base so that one loop can tap all three. Each
        // REF is made from the raw pointer of a temporary one, so it must hold the object by
        // itself once that temporary is gone.
        REF<PopulaceFunction_Mission_Effector> entry;
        std::string content;
    };
    const Case cases[] = {
        {"accept", REF<PopulaceFunction_Mission_Effector>(make<AcceptTaskFunctionEffector>(3).get()), "接受"},
        {"underway", REF<PopulaceFunction_Mission_Effector>(make<AcceptedTaskFunctionEffector>(2).get()), "进行"},
        {"hand in", REF<PopulaceFunction_Mission_Effector>(make<CompleteTaskFunctionEffector>(4).get()), "完成"},
    };
    // The texts are set after the entries were built and must still show in the dialog, so an
    // entry reads its record when it is tapped and not when it is created.
    Tessarine::theAtt.m_MissionAttribute.FindAttribute(3)->AcceptDesc = "接受";
    Tessarine::theAtt.m_MissionAttribute.FindAttribute(2)->UnderwayDesc = "进行";
    Tessarine::theAtt.m_MissionAttribute.FindAttribute(4)->CompleteDesc = "完成";
    for (const Case& c : cases) {
        // The taps follow one another without closing the dialog. Each must replace the view
        // before it, which is why the command count stays at 1 every time.
        EXPECT_EQ(1, c.entry->OnInteraction(hero, npc)) << c.what;
        EXPECT_TRUE(shown->isVisible()) << c.what;
        EXPECT_EQ(c.content, text(9205)) << c.what;
        // Pointers are compared: the dialog holds the entry's own command, so a tap there runs
        // exactly the object that the entry made.
        EXPECT_EQ(command(*c.entry), shown->getCommandEffector(9211)) << c.what;
        EXPECT_EQ(1u, shown->getCommandCount()) << c.what;
    }
    // Opening the views sends nothing; a request goes out only through a command.
    EXPECT_TRUE(takeFrames().empty());

    // The state changed since: accept and hand-in lead back to the rebuilt
    // list, the in-progress entry pops the dialog.
    const REF<CompleteTaskFunctionEffector> stale = make<CompleteTaskFunctionEffector>(2);
    // Mission 2 is held but not done, so a hand-in entry for it no longer fits and the tap falls
    // back to the list.
    EXPECT_EQ(1, stale->OnInteraction(hero, npc));
    EXPECT_TRUE(shown->isVisible());
    // The rebuilt list has three commands: accepting 3, the open mission 2 and handing in 4.
    EXPECT_EQ(3u, shown->getCommandCount());
    const REF<AcceptedTaskFunctionEffector> done = make<AcceptedTaskFunctionEffector>(4);
    // Mission 4 is already done, so an in-progress entry for it is out of date. The dialog closes,
    // and the tap still counts as handled.
    EXPECT_EQ(1, done->OnInteraction(hero, npc));
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(0, make<AcceptTaskFunctionEffector>(3)->OnInteraction(hero, nullptr));
}

}  // namespace missioneffectors_test
