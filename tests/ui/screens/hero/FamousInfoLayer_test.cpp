// The famous person's details: the relation bar and the four stages of a
// person in state 2, the bonus rows (five stats on four rows, both attacks
// as "攻击"), the taught entries with their marks and the skill popup, the
// gift button opening and closing the gift dialog (reset on hide), the
// obtaining way (a stranger's visit switches to the stranger, an acquainted
// one opens the roster, a mission opens the missions), the visit countdown,
// the goods effect's message and skill tab mark, the close listener and a
// screenshot.

#include "ui/screens/hero/FamousInfoLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FamousDetailTestSupport.h"
#include "battle/SkillAttribute.h"
#include "tables/MissionAttribute.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/hero/FamousAdvancedRelationLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/mission/CMissionLayer.h"

namespace famousinfolayer_test {

using namespace famous_detail_test_support;
using Tessarine::CProgressTimer;
using Tessarine::FamousInfoLayer;
typedef FamousInfoLayer D;

// Both look-ups search under details, so a test must have opened the view successfully before it
// uses them.
class FamousInfoLayerTest : public FamousDetailFixture {
protected:
    // Gives -1 when no progress bar carries the tag. An empty bar reads 0, so a check for 0 still
    // fails if the bar itself is gone.
    float barPercent(int tag) {
        CProgressTimer* bar = Tessarine::NodeUtil::getDeepChildOfClassByTag<CProgressTimer>(details, tag);
        return bar ? bar->getPercentage() : -1.0f;
    }
    // Null when the countdown was not built; the countdown test asserts this once before it reads
    // the seconds.
    Tessarine::TimeCountCtl* countdown() {
        return Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::TimeCountCtl>(details, D::kCountdownTag);
    }
    Tessarine::CMainGameLayer* main() { return app->getMainGameLayer(); }

};

// ---- the person and the relation ----

TEST_F(FamousInfoLayerTest, ShowsTheAcquaintedPersonWithItsBarAndStages) {
    // With no argument open() shows kJi, the acquainted person in state 2. ASSERT rather than
    // EXPECT, because the lines after it use details.
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(textOf(details, 6), "纪晓岚");
    EXPECT_EQ(textOf(details, 8), std::string(F::GetFamousStateString(2).c_str()));
    EXPECT_EQ(textOf(details, 1224), "清代学者，主持编修四库全书，机智诙谐。");
    EXPECT_EQ(textOf(details, 7), "150/400") << "state 2's threshold";
    // The relation bar is read after this wait so that it can reach its value: 150 of 400 is 37.5
    // percent.
    run(1.1f);
    EXPECT_NEAR(details->getRelationBar()->getPercentage(), 37.5f, 0.01f);

    // Stage k: passed (T over T, full), the current one, or not reached.
    const struct {
        // Tags come in pairs, one for the stage's text and one for its bar, so that a text and a
        // bar that disagree are both caught.
        int text;
        int bar;
        const char* shown;
        float percent;
    } stages[] = {{1210, 1217, "200/200", 100.0f},
                  {1212, 1218, "150/400", 37.5f},
                  {1214, 1219, "0/800", 0.0f},
                  {1216, 1220, "0/1600", 0.0f}};
    // The same relation of 150 reads differently per stage: stage 1 is behind the person and shows
    // its own threshold twice, stage 2 shows 150 of 400, and stages 3 and 4 show 0 of 800 and 0 of
    // 1600.
    for (const auto& stage : stages) {
        EXPECT_EQ(textOf(details, stage.text), stage.shown) << stage.text;
        EXPECT_NEAR(barPercent(stage.bar), stage.percent, 0.01f) << stage.bar;
    }
    EXPECT_TRUE(shown(details, D::kShownNodeTag));
}

TEST_F(FamousInfoLayerTest, AZeroThresholdLeavesTheBarsEmpty) {
    Tessarine::FamousAttribute& ji = edit(kJi);
    // Index 2 is the person's state, so this clears the threshold that the relation bar and the
    // second stage both measure against. It has to happen before open(), which fills the view from
    // the record.
    ji.nStateValue[2] = 0;
    ASSERT_NE(nullptr, open());
    run(1.1f);
    EXPECT_EQ(textOf(details, 7), "150/0");
    // The text may say 150/0, but the percentage must stay 0 and not become the infinity that 150
    // divided by 0 gives in floating point.
    EXPECT_FLOAT_EQ(details->getRelationBar()->getPercentage(), 0.0f);
    EXPECT_EQ(textOf(details, 1212), "150/0");
    EXPECT_FLOAT_EQ(barPercent(1218), 0.0f);
}

TEST_F(FamousInfoLayerTest, FiveStatsFillTheFourBonusRowsWithBothAttacksAsAttack) {
    ASSERT_NE(nullptr, open());
    // Two rows carry the same label because both attack stats are written as one word; the values
    // +30 and +20 tell them apart. The loop indexes this list by row without a check, so it needs
    // at least kBonusRowCount pairs.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"生命", "+100"}, {"攻击", "+30"}, {"攻击", "+20"}, {"暴击", "+5"}};
    for (int row = 0; row < D::kBonusRowCount; ++row) {
        EXPECT_TRUE(shown(details, D::kFirstBonusRowTag + row)) << row;
        // Label and value tags alternate: row 2 has its label at kFirstBonusLabelTag + 4 and its
        // value at + 5.
        EXPECT_EQ(textOf(details, D::kFirstBonusLabelTag + 2 * row), expected[static_cast<size_t>(row)].first);
        EXPECT_EQ(textOf(details, D::kFirstBonusLabelTag + 2 * row + 1), expected[static_cast<size_t>(row)].second);
    }

    // A person without stats hides every row.
    ASSERT_NE(nullptr, open(kZeng));
    // This runs after kJi has filled the four rows, so it also catches rows left over from the
    // person shown before.
    for (int row = 0; row < D::kBonusRowCount; ++row) EXPECT_FALSE(shown(details, D::kFirstBonusRowTag + row));
}

// The order of the two persons is the point: the acquainted one puts a frame on the head, and the
// stranger's fill has to take it away again.
TEST_F(FamousInfoLayerTest, AStrangerShownAfterAnAcquaintedPersonKeepsNoHeadFrame) {
    ASSERT_NE(nullptr, open(kJi));
    ASSERT_TRUE(deliverPictures());
    cocos2d::CCNode* head = part(details, 2000);
    ASSERT_NE(nullptr, head);
    EXPECT_NE(nullptr, Tessarine::NodeUtil::getBgImg(head, -3)) << "the quality's frame";
    ASSERT_NE(nullptr, open(kLin));
    // Without this delivery the null check below could pass merely because the stranger's pictures
    // had not arrived yet.
    ASSERT_TRUE(deliverPictures());
    // head is the node fetched for the first person, so this relies on the view keeping that node
    // across the second open().
    EXPECT_EQ(nullptr, Tessarine::NodeUtil::getBgImg(head, -3));
}

// ---- taught entries ----

TEST_F(FamousInfoLayerTest, SlotsShowTheTaughtEntriesAndTheirMarks) {
    // Bit 1 belongs to the second slot, 1205. Bit 0 stays clear, so the book in slot 1204 counts
    // as not taught. The flag is set before open(), which fills the slots.
    unit(kJi)->goodsTakenFlag = 0x2;  // the first assist taught
    ASSERT_NE(nullptr, open());
    const struct {
        int slot;
        bool visible;
        const char* name;
        bool got;
    } slots[] = {{1204, true, "兵书", false}, {1205, true, "妙笔生花", true}, {1206, true, "铁齿铜牙", false},
                 {1207, false, nullptr, false}};
    for (const auto& s : slots) {
        cocos2d::CCNode* slot = part(details, s.slot);
        ASSERT_NE(nullptr, slot) << s.slot;
        EXPECT_EQ(slot->isVisible(), s.visible) << s.slot;
        // A hidden slot has a null name in the table, which must not reach the string comparison
        // below.
        if (!s.visible) continue;
        EXPECT_EQ(textOf(slot, D::kSlotNameTag), s.name);
        // Child 9 is the taught mark; children 7 and 8 stand there as long as the entry is not
        // taught. The two sides must be exact opposites, or a slot would show both or neither.
        EXPECT_EQ(shown(slot, 9), s.got) << s.slot;
        EXPECT_EQ(shown(slot, 7), !s.got) << s.slot;
        EXPECT_EQ(shown(slot, 8), !s.got) << s.slot;
    }
    // The book's icon shows the item; the skill-only entries the skill's picture.
    Tessarine::ItemIconCtl* book =
        Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::ItemIconCtl>(part(details, 1204), 1204);
    // The icon sits under slot 1204 with the slot's own tag, so the look-up goes by class as well
    // as by tag.
    ASSERT_NE(nullptr, book);
    ASSERT_NE(nullptr, book->getItemAttribute());
    EXPECT_EQ(book->getItemAttribute()->ID, kBook);
}

TEST_F(FamousInfoLayerTest, ASlotClickShowsTheSkillOfItsEntryOnly) {
    ASSERT_NE(nullptr, open());
    // The empty slot is clicked first, while no popup exists yet, so a null popup proves that the
    // click was ignored.
    details->ItemClick(1, 1207);
    EXPECT_EQ(nullptr, details->getSkillDesc()) << "no fourth entry";
    details->ItemClick(1, 1205);
    ASSERT_NE(nullptr, details->getSkillDesc());
    ASSERT_NE(nullptr, details->getSkillDesc()->getSkill());
    EXPECT_EQ(details->getSkillDesc()->getSkill()->ID, kAssistA);
    EXPECT_TRUE(details->getSkillDesc()->isVisible());
    // The popup is still open from the click before and has to change its skill. This entry is an
    // item, so the skill shown is the one the book teaches.
    details->ItemClick(1, 1204);
    EXPECT_EQ(details->getSkillDesc()->getSkill()->ID, kBookSkill) << "the book's taught skill";
}

// ---- gift button ----

TEST_F(FamousInfoLayerTest, GiftButtonAlternatesAndHidingResetsIt) {
    ASSERT_NE(nullptr, open());
    Tessarine::CMenuTTFLabel* button = details->getGiftButton();
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(labelText(button->getLabel()), "送礼");

    // The handler is called directly, with no sender, in place of a press on the button.
    details->btnGiveGoods(nullptr);
    ASSERT_NE(nullptr, details->getGiftLayer());
    // Visibility is read after 0.6 seconds so that the switch between the two views has time to
    // finish.
    run(0.6f);
    EXPECT_TRUE(details->getGiftLayer()->isVisible());
    EXPECT_EQ(labelText(button->getLabel()), "查看");
    // The dialog must be set to the person on view, as gifts given there go by this GUID.
    EXPECT_TRUE(details->getGiftLayer()->getFamousGuid() == FamousGuid(kJi));

    details->btnGiveGoods(nullptr);
    run(0.6f);
    EXPECT_FALSE(details->getGiftLayer()->isVisible());
    EXPECT_EQ(labelText(button->getLabel()), "送礼");
    // Odd counts go with an open dialog and even ones with a closed one: press 1 opened it, press
    // 2 closed it.
    EXPECT_EQ(details->getGiftPresses(), 2u);

    // The third press opens the dialog and the details are then hidden without a closing press. If
    // the count stayed at 3, the press after reopening would be the fourth, an even one, and would
    // not open the dialog.
    details->btnGiveGoods(nullptr);
    details->setVisible(false);
    run(0.6f);
    EXPECT_EQ(details->getGiftPresses(), 0u);
    EXPECT_FALSE(details->getGiftLayer()->isVisible()) << "hidden with the details";
    ASSERT_NE(nullptr, open());
    details->btnGiveGoods(nullptr);
    run(0.6f);
    EXPECT_TRUE(details->getGiftLayer()->isVisible()) << "the next press opens again";
}

TEST_F(FamousInfoLayerTest, TheCloseListenerRunsOnceOnTheNextHide) {
    // The listener lives on the stack, so nothing may call it after the test body. The one-call
    // rule checked below is what drops it in time.
    struct Listener : cocos2d::CCObject {
        int calls = 0;
        void closed() { ++calls; }
    } listener;
    ASSERT_NE(nullptr, open());
    // cocos2d callbacks are stored as members of CCObject, hence the cast; it holds because the
    // object passed with it is a Listener.
    details->setListener(&listener, static_cast<void (cocos2d::CCObject::*)()>(&Listener::closed));
    details->setVisible(false);
    EXPECT_EQ(listener.calls, 1);
    ASSERT_NE(nullptr, open());
    // A second hide after a fresh open: a listener that was kept would count 2 here.
    details->setVisible(false);
    EXPECT_EQ(listener.calls, 1) << "cleared after its call";
}

// ---- the obtaining way ----

TEST_F(FamousInfoLayerTest, TheWayNamesTheVisitTheMissionOrAnotherSource) {
    // A mission record for the mission way.
    Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::MissionAttribute>("db/MissionAttribute.xml");
    // Takes the first mission found among the ids 1 to 1999, so the test depends on no particular
    // record. If there is none, mission stays null and the expected mission name is empty.
    const Tessarine::MissionAttribute* mission = nullptr;
    for (unsigned int id = 1; id < 2000 && !mission; ++id)
        mission = Tessarine::theAtt.m_MissionAttribute.FindAttribute(id);

    const struct {
        uint32_t type;
        bool byVisit;
        bool other;
    } ways[] = {{1, true, false}, {0, false, false}, {7, false, true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.type);
        // What the last argument means depends on the type: a mission's id for type 0, a person's
        // id for a visit. The way is set before open() because the texts are filled there.
        setWay(kLin, way.type, way.type == 0 ? (mission ? mission->ID : 0) : kZeng);
        ASSERT_NE(nullptr, open(kLin));
        EXPECT_EQ(shown(details, 1118), way.byVisit);
        EXPECT_EQ(shown(details, 1117), way.byVisit);
        EXPECT_EQ(shown(details, 1125), way.byVisit);
        // Label 1126 is the counterpart of the three visit parts above: either they are shown or
        // it is.
        EXPECT_EQ(shown(details, 1126), !way.byVisit);
        EXPECT_EQ(shown(details, D::kVisitButtonTag), way.byVisit) << "a stranger found by a visit";
        if (way.byVisit) {
            EXPECT_EQ(textOf(details, 1118), "曾国藩");
            EXPECT_EQ(buttonText(details, D::kVisitButtonTag), "委托寻访");
        } else if (way.other) {
            EXPECT_EQ(textOf(details, 1126), "其他来源");
        } else {
            const std::string name = mission ? mission->Name.c_str() : "";
            EXPECT_EQ(textOf(details, 1126), "(任务:" + name + ")结识(林则徐)");
        }
    }

    // An acquainted person's way has no visit button.
    setWay(kJi, 1, kZeng);
    ASSERT_NE(nullptr, open(kJi));
    // The way is a visit, just as for the stranger in the first row; being acquainted is what
    // takes the button away.
    EXPECT_FALSE(shown(details, D::kVisitButtonTag));
}

TEST_F(FamousInfoLayerTest, VisitingAStrangerShowsTheStrangerInstead) {
    setWay(kLin, 1, kZheng);  // 郑和 is not acquainted either
    ASSERT_NE(nullptr, open(kLin));
    EXPECT_EQ(textOf(details, 6), "林则徐");
    // The way leads to another stranger, so the open view is refilled with that person: the GUID
    // and the name must change together and the view must stay open.
    details->btnVisit(nullptr);
    EXPECT_TRUE(details->getFamousGuid() == FamousGuid(kZheng));
    EXPECT_EQ(textOf(details, 6), "郑和");
    EXPECT_TRUE(details->isVisible());
}

TEST_F(FamousInfoLayerTest, VisitingAnAcquaintedPersonOpensTheRosterOnItsVisits) {
    // Same kind of way as in the test before, but its person is acquainted. That alone decides
    // between refilling the details and going to the roster.
    setWay(kLin, 1, kJi);
    ASSERT_NE(nullptr, open(kLin));
    details->btnVisit(nullptr);
    EXPECT_FALSE(details->isVisible()) << "the details close";
    Tessarine::CFamousLayer* roster = main()->getFamousLayer();
    ASSERT_NE(nullptr, roster);
    EXPECT_TRUE(roster->isVisible());
}

TEST_F(FamousInfoLayerTest, AMissionWayOpensTheMissions) {
    setWay(kLin, 0, 1);
    ASSERT_NE(nullptr, open(kLin));
    // The visit button is hidden for a mission way, so the handler is called directly; the type of
    // the way picks the destination.
    details->btnVisit(nullptr);
    ASSERT_NE(nullptr, main()->getMissionLayer());
    EXPECT_TRUE(main()->getMissionLayer()->isVisible());
}

// ---- the visit countdown ----

TEST_F(FamousInfoLayerTest, TheCountdownFollowsTheVisitOfTheWay) {
    setWay(kLin, 1, kZeng);
    ASSERT_NE(nullptr, open(kLin));
    ASSERT_NE(nullptr, countdown());

    // The update names the person being visited. The way goes through kZeng, so a running visit to
    // kJi must not touch this button.
    details->UpdateVisitTime(kJi, 60);
    EXPECT_EQ(buttonText(details, D::kVisitButtonTag), "委托寻访") << "another person's visit";

    details->UpdateVisitTime(kZeng, 60);
    EXPECT_TRUE(countdown()->isVisible());
    EXPECT_EQ(buttonText(details, D::kVisitButtonTag), "寻访中...");
    // One second of tolerance, as the count may already have started down from 60.
    EXPECT_GE(countdown()->getLastSecs(), 59u);

    details->VisitEvent(false);
    EXPECT_FALSE(countdown()->isVisible());
    EXPECT_EQ(buttonText(details, D::kVisitButtonTag), "委托寻访");

    // The end of the count asks the server to end the visit (255).
    EXPECT_EQ(sentIds(), std::vector<unsigned short>{});
    // The list of sent frames was empty just before this call, so a 255 found afterwards comes
    // from it and not from the updates above.
    details->VisitTimeEnd();
    const std::vector<unsigned short> ids = sentIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 255), ids.end());
}

// ---- the goods effect ----

TEST_F(FamousInfoLayerTest, ATaughtAssistSkillIsAnnouncedAndMarksTheSkillTab) {
    ASSERT_NE(nullptr, open());
    // The server marks the first assist as taught; the hero learns it.
    famousOf().SynFamousRelation(kJi, 150, 2, 0x2);
    // The skill is one that kJi teaches, so the view remembers it. EffectCallBack below needs both
    // this and the taught flag set just before.
    details->OnSkillChanged(Tessarine::SkillEventClassify(0), Tessarine::SkillClassify(0), kAssistA, 0);
    ASSERT_NE(nullptr, details->getLearnedSkill());
    EXPECT_EQ(details->getLearnedSkill()->ID, kAssistA);

    details->EffectCallBack();
    EXPECT_EQ(boxText(), "恭喜! 从(纪晓岚)处习得援助技能(妙笔生花)");
    // The mark has to appear on the open view, without the details being opened again.
    EXPECT_TRUE(shown(part(details, 1205), 9)) << "the taught entry's mark";
    // The roster need not exist while the details are open; the tab's mark is checked when it
    // does.
    if (Tessarine::CFamousLayer* roster = main()->getFamousLayer()) {
        cocos2d::CCNode* tab = part(roster, F::kSkillTabTag);
        ASSERT_NE(nullptr, tab);
        EXPECT_TRUE(shown(tab, F::kTabDotTag)) << "the assist-skill tab's mark";
    }
}

TEST_F(FamousInfoLayerTest, AnotherPersonsSkillIsNotTheLearnedOne) {
    ASSERT_NE(nullptr, open());
    // 9999 is not among the skills this person teaches, so the view must not take it as learned
    // here.
    details->OnSkillChanged(Tessarine::SkillEventClassify(0), Tessarine::SkillClassify(0), 9999, 0);
    EXPECT_EQ(nullptr, details->getLearnedSkill());
    famousOf().SynFamousRelation(kJi, 150, 2, 0x2);
    // The taught flag is set as in the test before, but with no learned skill remembered it must
    // not be enough for an announcement.
    details->EffectCallBack();
    EXPECT_EQ(nullptr, box()) << "nothing learned, nothing announced";
}

// ---- the screenshot ----

class FamousInfoLayerShot : public FamousInfoLayerTest {
protected:
    // Kept in a fixture of its own, so that the tests above do not run with this setting.
    bool offscreen() const override { return true; }
};

TEST_F(FamousInfoLayerShot, Screenshot) {
    unit(kJi)->goodsTakenFlag = 0x1;
    setWay(kJi, 1, kZeng);
    ASSERT_NE(nullptr, open());
    run(1.1f);
    // A fatal assertion inside a helper leaves just that helper; this wrapper makes it end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(snapView("FamousInfoLayer", "details"));
    // What the pictures are for: an acquainted person with the relation and
    // no visit button; then a stranger found by a visit, with the button.
    EXPECT_EQ(textOf(details, 6), "纪晓岚");
    EXPECT_EQ(textOf(details, 7), "150/400");
    EXPECT_FALSE(shown(details, D::kVisitButtonTag));
    // The same visit way as for the first picture, now on a stranger, so the visit button is the
    // difference to look for between the two pictures.
    setWay(kLin, 1, kZeng);
    ASSERT_NE(nullptr, open(kLin));
    run(1.1f);
    ASSERT_NO_FATAL_FAILURE(snapView("FamousInfoLayer", "stranger"));
    EXPECT_EQ(textOf(details, 6), "林则徐");
    EXPECT_EQ(textOf(details, 1118), "曾国藩");
    EXPECT_TRUE(shown(details, D::kVisitButtonTag));
    EXPECT_EQ(buttonText(details, D::kVisitButtonTag), "委托寻访");
}

}  // namespace famousinfolayer_test
