// The tower screen: the floor window and its units, today's buffs, the
// one-key challenge and the daily reset with their boxes, the attack button's
// lock, the tower events, the award and rules buttons, and the ranking with
// packet 361 through the receive dispatch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/CommonGrid.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/activity/ItemSetlistLayer.h"
#include "ui/screens/activity/TimePrisionTestSupport.h"
#include "ui/screens/entry/CRuleLayer.h"

namespace timeprisionlayer_test {

using main_layer_test_support::mainLogged;
using Tessarine::MessageLayer;
using Tessarine::NodeUtil::getDeepChildByTag;
using time_prision_test_support::TowerFixture;

// Sets up a tower subject by hand, opens the tower screen on the main game layer and calls the
// screen's button callbacks directly, then compares labels, toasts, boxes and captured frames with
// what is expected. State written before open() is what the screen first shows; state written
// later needs updateFloors(), updateBuff() or one of the tower's own events to reach the labels.
// Reading the sent frames also empties the capture, so a check sees just the frames since the
// previous read. Ranking tests build on the same fixture and feed packet 361 back through the
// handler registered in SetUp.
class TowerScreenTest : public TowerFixture {
protected:
    bool stacked(cocos2d::CCNode* node) const {
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == node) return true;
        return false;
    }
    std::string buttonText(MessageLayer* on, int tag) {
        cocos2d::CCMenuItemLabel* item = on ? dynamic_cast<cocos2d::CCMenuItemLabel*>(on->findPart(tag)) : nullptr;
        return item ? labelText(item->getLabel()) : "<none>";
    }
    std::string titleOf(MessageLayer* on) { return on ? labelText(on->findPart(MessageLayer::kTagTitle)) : "<none>"; }
};

TEST_F(TowerScreenTest, OpensOnTheStackWithTheFloorsAndTheValueIcon) {
    tower->highestFloor = 12;
    tower->todayFloor = 3;
    ASSERT_NE(nullptr, open());
    EXPECT_TRUE(stacked(screen));
    EXPECT_EQ("12层", text(screen, Screen::kHistoryTag));
    EXPECT_EQ("3层", text(screen, Screen::kTodayTag));
    EXPECT_EQ("100", text(getDeepChildByTag(screen, Screen::kValueIconTag), 1));
    // Units are looked up for the whole window, so the slots' contents must exist as soon as the
    // screen has opened.
    for (unsigned int slot = 1; slot <= Screen::kSlotCount; ++slot) EXPECT_NE(nullptr, unitAt(slot)) << slot;
    ASSERT_NE(nullptr, button(screen, Screen::kResetTag));
    EXPECT_TRUE(button(screen, Screen::kResetTag)->isEnabled());
}

// Slot 4 holds the current floor, slots 1 to 3 the floors below it; a floor
// outside the table hides its slot.
TEST_F(TowerScreenTest, TheWindowCentresOnTheCurrentFloor) {
    ASSERT_NE(nullptr, open());
    // The current floor is today + 1 and slot s shows current + s - 4. With today 9, slot 1 shows
    // 10 + 1 - 4 = 7 and slot 6 shows 12. With today 24 the current floor is 25, so slots 5 and 6
    // would need floors 26 and 27, while the table ends at row 25. With today 0, slot 3 falls on
    // row 0, the entrance, which is hidden as well.
    const struct {
        unsigned int today;
        int floors[6];  // 0: hidden
    } cases[] = {
        {0, {0, 0, 0, 1, 2, 3}},
        {9, {7, 8, 9, 10, 11, 12}},
        {24, {22, 23, 24, 25, 0, 0}},
        // Every floor done: the last one is current.
        {25, {22, 23, 24, 25, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today);
        tower->todayFloor = c.today;
        // The subject was changed behind the screen's back, so the refill has to be asked for.
        // With false the slots stand on their anchors as soon as the call returns, which the
        // position check below relies on.
        screen->updateFloors(false);
        for (unsigned int slot = 1; slot <= 6; ++slot) {
            SCOPED_TRACE(slot);
            cocos2d::CCNode* node = screen->getSlot(slot);
            ASSERT_NE(nullptr, node);
            const int floor = c.floors[slot - 1];
            EXPECT_EQ(floor != 0, node->isVisible());
            // A hidden slot may keep whatever its unit showed before, so its contents are not
            // compared.
            if (floor == 0) continue;
            Unit* unit = unitAt(slot);
            ASSERT_NE(nullptr, unit);
            EXPECT_EQ(static_cast<unsigned int>(floor), unit->getFloor());
            EXPECT_EQ(std::to_string(floor), text(unit, Unit::kNumberTag));
            EXPECT_EQ("第" + std::to_string(floor) + "层", text(unit, Unit::kNameTag));
            // Slots count from 1 and anchors from 0: slot 4 rests on anchor 3.
            EXPECT_TRUE(node->getPosition().equals(screen->getAnchor(slot - 1)));
            EXPECT_FLOAT_EQ(slot == 4 ? 1.1f : 1.0f, node->getScale());
            EXPECT_EQ(slot == 4, shown(unit, Unit::kCurrentTag));
        }
    }
}

TEST_F(TowerScreenTest, UnitsShowPassedCompletedFloorsAndAwards) {
    tower->todayFloor = 9;
    // Bit f - 1 stands for floor f, so bit 7 marks floor 8.
    tower->completed = {1u << 7};  // floor 8
    ASSERT_NE(nullptr, open());
    // Expected texts follow from FloorRow, whose values are per mille and are cut to whole
    // percent. Floor 8 has 8 % 3 = 2, so kind 5 with value 80, shown as defence +8%; its random
    // buff has 9 % 3 = 0, so kind 1 from 8 to 16 per mille, shown as +0%~1%. Floor 12 gets kind 1
    // with 120, so life +12%, and a random kind 4 from 12 to 24, so +1%~2%.
    const struct {
        unsigned int slot;
        const char* fixed;
        const char* random;
        bool passed;
        bool completed;
        bool award;
    } units[] = {
        {1, "无", "防御：+0%~1%", true, false, false},         // floor 7: a kind the screen does not show
        {2, "防御：+8%", "生命：+0%~1%", true, true, false},    // floor 8
        {4, "攻击：+10%", "防御：+1%~2%", false, false, true},  // floor 10, the next
        {6, "生命：+12%", "攻击：+1%~2%", false, false, false},  // floor 12
    };
    for (const auto& u : units) {
        SCOPED_TRACE(u.slot);
        Unit* unit = unitAt(u.slot);
        ASSERT_NE(nullptr, unit);
        EXPECT_EQ(u.fixed, text(unit, Unit::kFixedBuffTag));
        EXPECT_EQ(u.random, text(unit, Unit::kRandomBuffTag));
        // A passed floor keeps the colours of the layout on its name and fixed buff. The random
        // buff and the complete mark follow the completed bit instead, so floor 7, passed but not
        // marked, has them in another colour.
        EXPECT_EQ(u.passed, layoutColoured(unit, Unit::kNameTag));
        EXPECT_EQ(u.passed, layoutColoured(unit, Unit::kFixedBuffTag));
        EXPECT_EQ(u.completed, layoutColoured(unit, Unit::kRandomBuffTag));
        EXPECT_EQ(u.completed, layoutColoured(unit, Unit::kCompleteTag));
        if (!u.passed) {
            EXPECT_EQ(100, colourOf(unit, Unit::kNameTag).r);
        }
        // Of the four floors checked, 10 is the one whose row has an item set, as awards sit on
        // multiples of five.
        EXPECT_EQ(u.award, shown(unit, Unit::kAwardTag));
    }
    // The award icon of the next floor wobbles; the floor's set is kept.
    Unit* next = unitAt(4);
    cocos2d::CCNode* icon = getDeepChildByTag(next, Unit::kAwardIconTag);
    ASSERT_NE(nullptr, icon);
    // Exactly one action must run on the icon: a second wobble added by a refill would add its
    // turns to the first.
    EXPECT_EQ(1u, icon->numberOfRunningActions());
    run(0.3f);
    EXPECT_NEAR(15.0f, icon->getRotation(), 0.01f);
    ASSERT_NE(nullptr, next->getAwardGuid());
    // Floor 10 carries item set 10 / 5 = 2.
    EXPECT_EQ(_String2Guid(lottery_test_support::GuidText(0x2D00, 2).c_str()), *next->getAwardGuid());
    // Refilled: still one wobble, upright again.
    screen->updateFloors(false);
    EXPECT_EQ(1u, icon->numberOfRunningActions());
    EXPECT_FLOAT_EQ(0.0f, icon->getRotation());
}

TEST_F(TowerScreenTest, WithEveryFloorDoneNoAwardIsOffered) {
    tower->todayFloor = 25;
    ASSERT_NE(nullptr, open());
    Unit* last = unitAt(4);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(25u, last->getFloor());
    // The unit still holds floor 25's item set (25 is a multiple of five). The award mark stays
    // hidden because the floor is already passed, not because the set is missing.
    EXPECT_NE(nullptr, last->getAwardGuid());
    for (unsigned int slot = 1; slot <= 4; ++slot) {
        EXPECT_FALSE(shown(unitAt(slot), Unit::kAwardTag)) << slot;
        EXPECT_TRUE(layoutColoured(unitAt(slot), Unit::kNameTag)) << slot;
    }
}

TEST_F(TowerScreenTest, TheAwardButtonOpensTheFloorsItemSet) {
    tower->todayFloor = 9;
    ASSERT_NE(nullptr, open());
    // With today 9, slot 4 holds floor 10, which has an award. The clicked button is passed as the
    // sender, and one frame runs before the stack is searched.
    screen->onUnitClicked(button(unitAt(4), Unit::kAwardTag));
    frame(0.0f);
    cocos2d::CCNode* list = nullptr;
    // The list is recognised by its type on the UI stack, since the test holds no pointer to it.
    for (const auto& entry : mainLayer->getUIStack())
        if (dynamic_cast<Tessarine::CItemSetlistLayer*>(entry.node)) list = entry.node;
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->isVisible());
}

TEST_F(TowerScreenTest, BuffTextPutsLifeOnItsOwnLineOnlyAfterBothOthers) {
    ASSERT_NE(nullptr, open());
    // Pairs are buff kind and per mille value: 4 is attack, 5 defence, 1 life. Division by ten
    // drops the rest, so 25 gives 2% and 9 gives 0%. Kind 2 has no text here, which leaves the
    // same "无" as an empty list. The row with all three adds life first, yet life still comes last
    // in the text.
    const struct {
        std::vector<std::pair<int, int>> extras;
        const char* shown;
    } cases[] = {
        {{}, "无"},
        {{{4, 20}, {1, 50}}, "攻击：+2%生命：+5%"},
        {{{5, 30}, {1, 50}}, "防御：+3%生命：+5%"},
        {{{1, 50}, {4, 20}, {5, 30}}, "攻击：+2%防御：+3%\n生命：+5%"},
        {{{4, 25}, {5, 9}}, "攻击：+2%防御：+0%"},
        {{{2, 80}}, "无"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Entries of the previous row would otherwise stay in the map and show up in the next
        // text.
        tower->extraBuffs.clear();
        for (const auto& e : c.extras) tower->extraBuffs[e.first] = e.second;
        screen->updateBuff();
        EXPECT_EQ(c.shown, text(screen, Screen::kBuffTag));
    }
}

TEST_F(TowerScreenTest, OneKeyNeedsElevenFloorsAndTenToGo) {
    ASSERT_NE(nullptr, open());
    // A highest floor of 10 is one short of the eleven asked for. With 25 reached and 15 done
    // today the gap is 10 and the request is still refused; 26 against 15 leaves 11 and opens the
    // box. The accepted row has to stay last, because its box remains open and would upset the
    // check for a box in any row after it.
    const struct {
        unsigned int history;
        unsigned int today;
        const char* toast;
    } cases[] = {
        {10, 0, "需要挑战到十一层之后才可开启一键挑战"},
        {25, 15, "今日挑战次数已用尽"},
        {26, 15, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.history);
        tower->highestFloor = c.history;
        tower->todayFloor = c.today;
        screen->btnRandomCallBack(nullptr);
        EXPECT_EQ(c.toast, test_support::TakeToast());
        // An empty toast text stands for the accepted case, so a box must exist exactly when no
        // toast is expected.
        EXPECT_EQ(*c.toast == 0, box() != nullptr);
        // Asking costs nothing yet: no frame may leave before the player has answered.
        EXPECT_TRUE(takeFrames().empty());
    }
    MessageLayer* asked = box();
    ASSERT_NE(nullptr, asked);
    // Rows 15 to 25 hold 25 to 35 gold.
    EXPECT_EQ("一键挑战消耗50元宝， 使用330元宝可额外开启每层光阴狱的元宝宝箱，是否使用元宝？", boxText());
    EXPECT_EQ("一键挑战", titleOf(asked));
    EXPECT_EQ("使用元宝", buttonText(asked, MessageLayer::kTagButton1));
    EXPECT_EQ("不用元宝", buttonText(asked, MessageLayer::kTagButton2));
}

TEST_F(TowerScreenTest, OneKeyAnswersChooseTheBoxes) {
    tower->highestFloor = 26;
    tower->todayFloor = 15;
    ASSERT_NE(nullptr, open());
    // The number sent in packet 356 tells the server whether the gold boxes are wanted: 1 for the
    // first button, 0 for the second. The back key counts as no answer, so the challenge itself
    // must not start either.
    const struct {
        const char* name;
        int pressed;  // 0: the back key
        int sends;    // -1: nothing
    } answers[] = {
        {"with boxes", 1, 1},
        {"without", 2, 0},
        {"back key", 0, -1},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.name);
        screen->btnRandomCallBack(nullptr);
        MessageLayer* asked = box();
        ASSERT_NE(nullptr, asked);
        if (a.pressed == 0)
            asked->keyBackClicked();
        else
            asked->defaultCallback(
                asked->findPart(a.pressed == 1 ? MessageLayer::kTagButton1 : MessageLayer::kTagButton2));
        // Other ids are filtered out and dropped, so the size check below counts challenge
        // requests alone.
        const std::vector<std::vector<unsigned char>> frames = sent(356);
        if (a.sends < 0) {
            EXPECT_TRUE(frames.empty());
        } else {
            ASSERT_EQ(1u, frames.size());
            EXPECT_EQ(test_support::IntPacketFrame(356, a.sends), frames[0]);
        }
        // The answered box is looked for only after a frame has run, and it has to be gone before
        // the next answer opens its own.
        frame(0.0f);
        EXPECT_EQ(nullptr, box());
    }
}

TEST_F(TowerScreenTest, OneKeyWithoutGoldAsksForACharge) {
    tower->highestFloor = 26;
    tower->todayFloor = 15;
    // 100 of the 10000 gold are left. That covers the 50 for the challenge but not the 330 for the
    // boxes, so the first button cannot be paid.
    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, -9900, false, false, false, false);
    ASSERT_NE(nullptr, open());
    screen->btnRandomCallBack(nullptr);
    ASSERT_NE(nullptr, box());
    box()->defaultCallback(box()->findPart(MessageLayer::kTagButton1));
    EXPECT_TRUE(sent(356).empty());
    // After this frame the box found is the charge prompt and no longer the question that was
    // answered.
    frame(0.0f);
    // The charge prompt is the subject's, and no coin prompt is added.
    ASSERT_NE(nullptr, box());
    EXPECT_NE(std::string::npos, boxText().find("元宝不足"));
    EXPECT_EQ("充 值", buttonText(box(), MessageLayer::kTagButton1));
}

TEST_F(TowerScreenTest, ResetAsksOnceUnlessAffirmed) {
    ASSERT_NE(nullptr, open());
    screen->btnResetCallBack(nullptr);
    MessageLayer* asked = box();
    ASSERT_NE(nullptr, asked);
    EXPECT_EQ("要花费30元宝重置今天的进度吗?", boxText());
    EXPECT_EQ("确 定", buttonText(asked, MessageLayer::kTagButton1));
    EXPECT_EQ("30", text(asked->findPart(MessageLayer::kTagValue), 1));
    EXPECT_TRUE(takeFrames().empty());

    // The second button: nothing.
    asked->defaultCallback(asked->findPart(MessageLayer::kTagButton2));
    EXPECT_TRUE(takeFrames().empty());
    frame(0.0f);

    // The first with "do not ask again": the profile remembers it.
    const struct {
        unsigned int answer;
        const char* key;
    } answers[] = {
        {MessageLayer::kResultFirst, ""},
        {MessageLayer::kResultFirst | MessageLayer::kResultSwitchOff, "1"},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        // The box's callback is called directly, so no box needs to be open for these answers.
        screen->callbackReset(a.answer);
        EXPECT_EQ(std::string(a.key), app->getProfile().FindAttribValueEx(Screen::kAffirmResetKey).c_str());
        const std::vector<std::vector<unsigned char>> frames = takeFrames();
        // The reset request goes out first and the log entry second; the log's pair 18, 1 differs
        // from the attack's 18, 0.
        ASSERT_EQ(2u, frames.size());
        EXPECT_EQ(nullFrame(357), frames[0]);
        EXPECT_EQ(logFrame(18, 1), frames[1]);
    }
    // Affirmed: no box, the reset at once.
    frame(0.0f);
    // This relies on the "1" stored by the last answer of the loop above.
    screen->btnResetCallBack(nullptr);
    EXPECT_EQ(nullptr, box());
    EXPECT_EQ(1u, sent(357).size());
}

TEST_F(TowerScreenTest, ResetUsedTodayIsRefused) {
    tower->resetUsed = true;
    ASSERT_NE(nullptr, open());
    EXPECT_FALSE(button(screen, Screen::kResetTag)->isEnabled());
    // The callback is called although the button is disabled, so the refusal is shown to come from
    // the callback's own check as well.
    screen->btnResetCallBack(nullptr);
    EXPECT_EQ("每天只能重置一次", test_support::TakeToast());
    EXPECT_EQ(nullptr, box());
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(TowerScreenTest, TheAttackButtonRestsUntilTheBattleOrTenSeconds) {
    ASSERT_NE(nullptr, open());
    Tessarine::CMenuTTFLabel* attack = button(screen, Screen::kAttackTag);
    ASSERT_NE(nullptr, attack);
    // The rows share one screen, so each row must leave the button enabled for the next press to
    // start from the same state.
    const struct {
        const char* name;
        int unlock;  // 0 the time, 1 the battle's exit, 2 the screen shown again
    } cases[] = {{"ten seconds", 0}, {"battle exit", 1}, {"shown", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen->btnAttackCallBack(attack);
        const std::vector<std::vector<unsigned char>> frames = takeFrames();
        ASSERT_EQ(2u, frames.size());
        EXPECT_EQ(nullFrame(355), frames[0]);
        EXPECT_EQ(logFrame(18, 0), frames[1]);
        EXPECT_FALSE(attack->isEnabled());
        // The ten seconds are an action on the button itself, found by its tag.
        EXPECT_NE(nullptr, attack->getActionByTag(Screen::kAttackActionTag));
        if (c.unlock == 0) {
            // 9.9 seconds are still inside the lock; another 0.2 makes 10.1 and passes its end.
            run(9.9f);
            EXPECT_FALSE(attack->isEnabled());
            run(0.2f);
        } else if (c.unlock == 1) {
            screen->OnBattleSceneExit();
        } else {
            screen->setVisible(true);
        }
        EXPECT_TRUE(attack->isEnabled());
        // An early unlock has to take the waiting action away too, or it would run on into the
        // next press and end that lock too soon.
        EXPECT_EQ(nullptr, attack->getActionByTag(Screen::kAttackActionTag));
    }
}

TEST_F(TowerScreenTest, AtTheTopTheAttackIsRefusedButTheButtonRests) {
    tower->todayFloor = 25;
    ASSERT_NE(nullptr, open());
    // No sender is given, yet the screen's button is locked afterwards, so the lock does not
    // depend on the argument.
    screen->btnAttackCallBack(nullptr);
    EXPECT_EQ("已达到顶层了！", test_support::TakeToast());
    EXPECT_TRUE(sent(355).empty());
    EXPECT_FALSE(button(screen, Screen::kAttackTag)->isEnabled());
}

TEST_F(TowerScreenTest, TowerEventsRefreshTheirParts) {
    ASSERT_NE(nullptr, open());
    // The flag picks the label: false changes the highest floor, true the floor of today.
    tower->HighestChanged(false, 14);
    EXPECT_EQ("14层", text(screen, Screen::kHistoryTag));
    tower->HighestChanged(true, 6);
    EXPECT_EQ("6层", text(screen, Screen::kTodayTag));

    // A completed floor becomes today's; the window climbs in 0.8 s.
    tower->CompleteFloor(9, 0);
    EXPECT_EQ(9u, tower->todayFloor);
    EXPECT_EQ("9层", text(screen, Screen::kTodayTag));
    cocos2d::CCNode* first = screen->getSlot(1);
    EXPECT_TRUE(first->getPosition().equals(screen->getAnchor(1)));
    EXPECT_EQ(7u, unitAt(1)->getFloor());
    run(0.4f);
    EXPECT_FALSE(first->getPosition().equals(screen->getAnchor(1)));
    run(0.5f);
    EXPECT_TRUE(first->getPosition().equals(screen->getAnchor(0)));

    // The reset answer: the button follows the flag.
    tower->OnReset(false);
    EXPECT_EQ("0层", text(screen, Screen::kTodayTag));
    EXPECT_FALSE(button(screen, Screen::kResetTag)->isEnabled());
    EXPECT_EQ(1u, unitAt(4)->getFloor());
    tower->OnReset(true);
    EXPECT_TRUE(button(screen, Screen::kResetTag)->isEnabled());

    // An extra buff changes nothing here.
    const std::string buffs = text(screen, Screen::kBuffTag);
    // The text is compared with the one read just before, so the check holds whatever buffs were
    // showing.
    tower->OnAddExtraBuff(Tessarine::BDC_PhysicDamage, 90);
    EXPECT_EQ(buffs, text(screen, Screen::kBuffTag));
}

TEST_F(TowerScreenTest, WithoutTheSubjectTheScreenShowsNoFloors) {
    // The hero loses the subject before the screen is built, so opening, filling and both
    // callbacks below have to cope with a null subject.
    hero->timePrisionSubject.reset();
    ASSERT_NE(nullptr, open());
    for (unsigned int slot = 1; slot <= 6; ++slot) EXPECT_FALSE(screen->getSlot(slot)->isVisible()) << slot;
    EXPECT_FALSE(button(screen, Screen::kResetTag)->isEnabled());
    screen->btnRandomCallBack(nullptr);
    screen->btnResetCallBack(nullptr);
    EXPECT_EQ(nullptr, box());
}

TEST_F(TowerScreenTest, ShowingTheScreenHidesThePopups) {
    ASSERT_NE(nullptr, open());
    screen->btnRuleCallBack(nullptr);
    screen->btnTopListCallBack(nullptr);
    run(0.5f);
    ASSERT_NE(nullptr, screen->getRuleLayer());
    ASSERT_NE(nullptr, screen->getTopListLayer());
    EXPECT_EQ(screen, screen->getRuleLayer()->getParent());
    EXPECT_TRUE(screen->getRuleLayer()->isVisible());
    // The screen is already visible here. Showing it again must still close what lies on top of
    // it, and half a second is run before visibility is checked.
    screen->setVisible(true);
    run(0.5f);
    EXPECT_FALSE(screen->getRuleLayer()->isVisible());
    EXPECT_FALSE(screen->getTopListLayer()->isVisible());
    // Built once.
    Tessarine::CRuleLayer* rules = screen->getRuleLayer();
    // The hidden popup is reused: a second press must bring back the same object and not build
    // another.
    screen->btnRuleCallBack(nullptr);
    EXPECT_EQ(rules, screen->getRuleLayer());
}

TEST_F(TowerScreenTest, TheKeyBackPopsTheScreen) {
    ASSERT_NE(nullptr, open());
    screen->keyBackClicked();
    run(0.5f);
    // The layer is asked from the main layer again, so the check does not rest on the pointer that
    // open() stored.
    EXPECT_FALSE(stacked(mainLayer->getTimePrisionLayer()));
}

// Adds the ranking to the tower fixture. openRanking() has to come before row(), because row()
// reads the screen pointer that open() sets.
class TowerRankingTest : public TowerFixture {
protected:
    Ranking* openRanking() {
        if (!open()) return nullptr;
        screen->btnTopListCallBack(nullptr);
        // The time lets the ranking finish opening before a test looks at it or closes it.
        run(0.5f);
        return screen->getTopListLayer();
    }
    // Fills three entries: the first, the last (index 69), and index 1 with a name but the value
    // 0, which tells an empty place from a filled one by value. The other entries keep their
    // defaults.
    static Tessarine::NetPacket_TimePrisionTopList Packet(unsigned int seconds, unsigned int own) {
        Tessarine::NetPacket_TimePrisionTopList packet(361);
        packet.secondsToSettle = seconds;
        packet.ownValue = own;
        packet.entries[0].playerName = "甲";
        packet.entries[0].value = 30;
        packet.entries[1].playerName = "乙";
        packet.entries[1].value = 0;
        packet.entries[69].playerName = "末";
        packet.entries[69].value = 1;
        return packet;
    }
    cocos2d::CCNode* row(unsigned int i) {
        Tessarine::CommonGrid* grid = Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CommonGrid>(
            screen->getTopListLayer(), Ranking::kGridTag);
        return grid ? grid->getUnit(i) : nullptr;
    }
};

TEST_F(TowerRankingTest, OpensWithSeventyEmptyRowsAndAsksOnce) {
    Ranking* ranking = openRanking();
    ASSERT_NE(nullptr, ranking);
    EXPECT_TRUE(ranking->isVisible());
    // open() has dropped the earlier frames, so this single request comes from opening the
    // ranking.
    EXPECT_EQ(1u, sent(361).size());
    // The table holds the rewards 500, 300 and -5. A negative reward is shown as 0, and so is a
    // rank past the end of the table, such as 70.
    const struct {
        unsigned int i;
        const char* rank;
        const char* reward;
    } rows[] = {{0, "1", "500"}, {1, "2", "300"}, {2, "3", "0"}, {69, "70", "0"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.i);
        cocos2d::CCNode* unit = row(r.i);
        ASSERT_NE(nullptr, unit);
        EXPECT_EQ(r.rank, text(unit, Ranking::kRankTag));
        EXPECT_EQ("--", text(unit, Ranking::kNameTag));
        EXPECT_EQ(r.reward, text(getDeepChildByTag(unit, Ranking::kRewardTag), 1));
    }
    // Rows are numbered 0 to 69, so index 70 is the first without a unit.
    EXPECT_EQ(nullptr, row(70));
    // Shown again: asked again.
    ranking->keyBackClicked();
    run(0.5f);
    EXPECT_FALSE(ranking->isVisible());
    screen->btnTopListCallBack(nullptr);
    EXPECT_EQ(ranking, screen->getTopListLayer());
    // The first request was taken out by the earlier sent(), so 1 means that showing the list
    // again sent a new one.
    EXPECT_EQ(1u, sent(361).size());
}

TEST_F(TowerRankingTest, TheListArrivesThroughTheDispatch) {
    ASSERT_NE(nullptr, openRanking());
    Tessarine::NetPacket_TimePrisionTopList packet = Packet(3600, 17);
    test_support::ReceiveGamePacket(*app, packet);
    // The packet's own value also goes into the subject, not just into the label.
    EXPECT_EQ(17u, tower->tFloor);
    Ranking* ranking = screen->getTopListLayer();
    EXPECT_EQ("17", text(ranking, Ranking::kOwnValueTag));
    Tessarine::TimeCountCtl* count = Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::TimeCountCtl>(
        ranking, Ranking::kCountdownTag);
    ASSERT_NE(nullptr, count);
    EXPECT_EQ(3600u, count->getLastSecs());
    // Row 1 has a name in the packet but the value 0, so it shows dashes just like row 2, which
    // was not filled at all.
    const struct {
        unsigned int i;
        const char* name;
        const char* floor;
    } rows[] = {{0, "甲", "30"}, {1, "--", "--"}, {2, "--", "--"}, {69, "末", "1"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.i);
        EXPECT_EQ(r.name, text(row(r.i), Ranking::kNameTag));
        EXPECT_EQ(r.floor, text(row(r.i), Ranking::kFloorTag));
    }
}

TEST_F(TowerRankingTest, AHiddenRankingDropsTheList) {
    Ranking* ranking = openRanking();
    ASSERT_NE(nullptr, ranking);
    ranking->btnCloseCallback(nullptr);
    run(0.5f);
    ASSERT_FALSE(ranking->isVisible());
    Tessarine::NetPacket_TimePrisionTopList packet = Packet(60, 5);
    test_support::ReceiveGamePacket(*app, packet);
    // The value is kept; the rows are not touched.
    EXPECT_EQ(5u, tower->tFloor);
    EXPECT_EQ("--", text(row(0), Ranking::kNameTag));
    EXPECT_EQ("0", text(ranking, Ranking::kOwnValueTag));
}

TEST_F(TowerRankingTest, WithoutTheTowerDialogTheValueIsStillKept) {
    // No screen is opened in this test, so the handler runs without a dialog to pass the list to.
    Tessarine::NetPacket_TimePrisionTopList packet = Packet(60, 9);
    test_support::ReceiveGamePacket(*app, packet);
    EXPECT_EQ(9u, tower->tFloor);
}

}  // namespace timeprisionlayer_test
