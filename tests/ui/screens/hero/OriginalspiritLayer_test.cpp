// The original spirit screen: opening on the single copper mode, the modes'
// costs, the VIP gate of gold training, the train / accept / discard cycle and
// what each sends, the roll's rows and net change, another hero's view, the
// pill gain float, the progress text; the resource dialog's pages and its
// search for a stage to clear; screenshots.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OriginalspiritTestSupport.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "subject/QMBattleSchedule.h"
#include "tables/MissionPurpose.h"
#include "tables/SceneAttribute.h"
#include "battle/BattleStageAttribute.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CommonUtil.h"
#include "ui/screens/entry/CRuleLayer.h"

namespace originalspiritlayer_test {

using originalspirit_test_support::O;
using Tessarine::COriginalspiritGetResourceLayer;
typedef COriginalspiritGetResourceLayer R;
// Each inner vector holds the bytes of one sent frame. Tests compare whole lists, so the order of
// the frames counts as much as their bytes.
typedef std::vector<std::vector<unsigned char>> Frames;
// One entry of a roll: an attribute index and a signed change. Index 0 lands on the life row and
// index 3 on the physic defence row, while the life value itself is read from Pair(1), so the two
// numberings are not the same.
typedef Tessarine::QMCultureGodSubject::attri Change;

// Expected amounts go through the game's own MoneyConvert, so the tests pin the amount and not the
// way money is written.
std::string Money(int amount) {
    return Tessarine::MoneyConvert(amount).c_str();
}

class SpiritTest : public originalspirit_test_support::SpiritFixture {};

// Checks the state before any input: one radio checked, only the train button on, and the costs
// already filled in without a mode having been selected.
TEST_F(SpiritTest, OpensOnTheSingleCopperModeWithTrainOn) {
    ASSERT_NE(nullptr, open());
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(hero, screen->getMaster());
    EXPECT_EQ(O::kRadioOneCopper, screen->getChosenRadio());
    EXPECT_EQ(0, screen->getMode());
    EXPECT_EQ(std::vector<int>({O::kRadioOneCopper}), checkedRadios());
    // Children are picked by number: child 3 of a radio is its caption. In an attribute row, child
    // 1 is the title, child 2 the change from the roll and child 3 the current value.
    EXPECT_EQ("单次培养元神", text(part(O::kRadioOneCopper, 3)));
    EXPECT_EQ("十次培养元神", text(part(O::kRadioTenCopper, 3)));
    EXPECT_EQ("单次元宝培养", text(part(O::kRadioOneGold, 3)));
    EXPECT_EQ("十次元宝培养", text(part(O::kRadioTenGold, 3)));
    EXPECT_TRUE(enabled(O::kTrainTag));
    EXPECT_FALSE(enabled(O::kAcceptTag));
    EXPECT_FALSE(enabled(O::kDiscardTag));
    // The wallet, the pills, the potential and the first mode's costs.
    EXPECT_EQ(Money(1000), iconText(O::kGoldTag));
    EXPECT_EQ(Money(100000), iconText(O::kCopperTag));
    EXPECT_EQ("50", iconText(O::kPillTag));
    EXPECT_EQ("321", iconText(O::kPotentialTag));
    EXPECT_EQ("1", iconText(O::kPillCostTag));
    EXPECT_EQ(Money(100), iconText(O::kCopperCostTag));
    EXPECT_EQ(Money(0), iconText(O::kGoldCostTag));
    // Titles, values, and no roll on show.
    spirit->battleData.Pair(1)->x = 77;
    // The value above was written straight into the subject's data, so the screen has to be told
    // to read it again.
    screen->UpdateAttriValue();
    EXPECT_EQ("生    命", text(part(O::kLifeRowTag, 1)));
    EXPECT_EQ("77", text(part(O::kLifeRowTag, 3)));
    EXPECT_EQ("法    防", text(part(O::kMagicDefenceRowTag, 1)));
    EXPECT_FALSE(part(O::kLifeRowTag, 2)->isVisible());
    EXPECT_FALSE(nodeShown(O::kNetChangeTag));
    EXPECT_TRUE(nodeShown(O::kTrainTag));
    EXPECT_TRUE(nodeShown(O::kOwnOnlyTag));
}

// The price of a training depends on how many were done today, which picks the row of the cost
// table. The copper rows are 100, 200, 300, 400 and 500. Ten at once adds ten rows starting from
// today's count, so with none done it is 1000 for the first four plus 500 * 6, or 4000. With three
// done it is 400 + 500 * 9, or 4900.
TEST_F(SpiritTest, EachModeShowsItsCostsWithTheTableEndRepeated) {
    ASSERT_NE(nullptr, open());
    struct Case {
        int radio;
        unsigned int today;
        int mode;
        const char* pills;
        int copper;
        int gold;
    } cases[] = {
        {O::kRadioOneCopper, 0, 0, "1", 100, 0},
        {O::kRadioTenCopper, 0, 1, "10", 100 + 200 + 300 + 400 + 500 * 6, 0},
        // Three done today: rows 3, 4, then row 4 again for the rest.
        {O::kRadioTenCopper, 3, 1, "10", 400 + 500 * 9, 0},
        {O::kRadioOneGold, 3, 2, "2", 0, 40},
        {O::kRadioTenGold, 3, 3, "20", 0, 40 + 50 * 9},
        // Past the table: the last row.
        {O::kRadioOneCopper, 9, 0, "1", 500, 0},
    };
    for (const Case& c : cases) {
        // The count must be set before the mode is selected, because the selection is what works
        // out the costs shown.
        spirit->todayCultureGodTimes = c.today;
        screen->btnSelect(radio(c.radio));
        EXPECT_EQ(c.mode, screen->getMode()) << c.radio;
        EXPECT_EQ(std::vector<int>({c.radio}), checkedRadios()) << c.radio;
        EXPECT_EQ(c.pills, iconText(O::kPillCostTag)) << c.radio << " " << c.today;
        EXPECT_EQ(Money(c.copper), iconText(O::kCopperCostTag)) << c.radio << " " << c.today;
        EXPECT_EQ(Money(c.gold), iconText(O::kGoldCostTag)) << c.radio << " " << c.today;
    }
    // 0 refreshes the remembered mode; a tag that is no mode costs nothing.
    spirit->todayCultureGodTimes = 0;
    // The last case left the single copper mode chosen, so with the count back at 0 the price is
    // that of the first row, 100.
    screen->UpdateCoumseData(0);
    EXPECT_EQ(Money(100), iconText(O::kCopperCostTag));
    screen->UpdateCoumseData(1234);
    EXPECT_EQ(-1, screen->getMode());
    EXPECT_EQ("0", iconText(O::kPillCostTag));
    EXPECT_EQ(Money(0), iconText(O::kCopperCostTag));
    // Browsing the modes and their prices is purely local; the server hears of a mode only when
    // training starts.
    EXPECT_TRUE(sentIds().empty());
}

TEST_F(SpiritTest, EmptyTablesShowNothingToPayAndRefuseTheTraining) {
    // Cleared before the screen is opened, so that opening itself, and not just a later refresh,
    // has to cope with tables that have no rows.
    Tessarine::theAtt.godConsumes.clear();
    Tessarine::theAtt.cultureGods.clear();
    ASSERT_NE(nullptr, open());
    EXPECT_EQ("0", iconText(O::kPillCostTag));
    EXPECT_EQ(Money(0), iconText(O::kCopperCostTag));
    // Refused by the subject: only the log line goes out.
    const Frames log = logFrames(8, 0, 0);
    EXPECT_EQ(log, framesOf([&] { screen->btnHatch(nullptr); }));
    // A refused training must leave the button on, since no roll will arrive that the player could
    // accept or discard to get it back.
    EXPECT_TRUE(enabled(O::kTrainTag));
}

TEST_F(SpiritTest, TrainSendsTheModeAndLogsAlsoWhenRefused) {
    ASSERT_NE(nullptr, open());
    screen->btnSelect(radio(O::kRadioTenCopper));
    // The training frame carries the mode, 1 for ten copper trainings, and goes out before the log
    // frame. joined keeps that order, so swapping the two sends would fail here.
    const Frames expected = joined(cultureFrames(1), logFrames(8, 0, 1));
    EXPECT_EQ(expected, framesOf([&] { screen->btnHatch(nullptr); }));
    // The buttons swap as soon as the request is out, before any reply: train goes off, so a
    // second request cannot follow, and accept and discard come on.
    EXPECT_FALSE(enabled(O::kTrainTag));
    EXPECT_TRUE(enabled(O::kAcceptTag));
    EXPECT_TRUE(enabled(O::kDiscardTag));

    // Too few pills for ten: the subject refuses, the log still goes out.
    screen->btnHatchCancel(nullptr);
    // The number is the new total and not a difference: the hero is left with 9 pills, one short
    // of the 10 this mode costs.
    hero->ModifySingleValue(Tessarine::SVC_Drug, 9, false, false);
    // Emptied so that the toast read below can only come from the refused training.
    clearToasts();
    EXPECT_EQ(logFrames(8, 0, 1), framesOf([&] { screen->btnHatch(nullptr); }));
    EXPECT_EQ("你的培养丹不足", lastToast());
    EXPECT_TRUE(enabled(O::kTrainTag));
    EXPECT_FALSE(enabled(O::kAcceptTag));
}

TEST_F(SpiritTest, AcceptSendsTheConfirmationAndDiscardSendsNothing) {
    ASSERT_NE(nullptr, open());
    screen->btnSelect(radio(O::kRadioOneGold));
    // Gold modes are gated by VIP level, so the level is raised before training; otherwise a
    // message box would come up and nothing would be sent.
    setVip(3);
    ASSERT_EQ(joined(cultureFrames(2), logFrames(8, 0, 2)), framesOf([&] { screen->btnHatch(nullptr); }));
    // Plays the server's answer in two steps: the roll is stored in the subject, then the screen
    // is told to show it. The screen reads the roll from the subject, so the order matters.
    spirit->SetPktAttri({Change(0, 50), Change(3, -30)});
    screen->StartcultureSuccess();
    // Accepting sends code 4, the first number after the modes 0 to 3, and a log line with action
    // 1 that still names the mode that was trained.
    EXPECT_EQ(joined(cultureFrames(4), logFrames(8, 1, 2)), framesOf([&] { screen->btnHatchOK(nullptr); }));
    // The buttons return to their starting state on the press itself, without waiting for the
    // server's confirmation.
    EXPECT_TRUE(enabled(O::kTrainTag));
    EXPECT_FALSE(enabled(O::kAcceptTag));
    EXPECT_FALSE(enabled(O::kDiscardTag));
    // The server's confirmation applies the roll: values refreshed, changes hidden.
    spirit->CultureOk();
    screen->CultureOk();
    EXPECT_EQ("50", text(part(O::kLifeRowTag, 3)));
    EXPECT_EQ("-30", text(part(O::kPhysicDefenceRowTag, 3)));
    EXPECT_FALSE(part(O::kLifeRowTag, 2)->isVisible());

    // Discard: the changes go, nothing is sent.
    ASSERT_FALSE(framesOf([&] { screen->btnHatch(nullptr); }).empty());
    spirit->SetPktAttri({Change(0, 10)});
    screen->StartcultureSuccess();
    EXPECT_TRUE(part(O::kLifeRowTag, 2)->isVisible());
    EXPECT_TRUE(framesOf([&] { screen->btnHatchCancel(nullptr); }).empty());
    EXPECT_FALSE(part(O::kLifeRowTag, 2)->isVisible());
    EXPECT_TRUE(enabled(O::kTrainTag));
    EXPECT_FALSE(enabled(O::kAcceptTag));
}

TEST_F(SpiritTest, GuideOffersTheScreenThenTheTrainingAndIsDoneOnceTrained) {
    // Both steps are made available before the screen opens, since opening is what puts the first
    // one on show.
    guideStep(160);
    guideStep(161);
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(160u, shownGuide());
    // Showing a step does not record it as done. If it did, a player who left without training
    // would not see it again.
    EXPECT_FALSE(Tessarine::CLeadInfoLayer::HasSaveLead(160));
    ASSERT_FALSE(framesOf([&] { screen->btnHatch(nullptr); }).empty());
    EXPECT_EQ(161u, shownGuide());
    EXPECT_TRUE(Tessarine::CLeadInfoLayer::HasSaveLead(160));
    // Step 161 is recorded while it is still on show: the training that brings it up also
    // completes it, so both steps are saved by one press.
    EXPECT_TRUE(Tessarine::CLeadInfoLayer::HasSaveLead(161));
    // Accepting closes the overlay.
    screen->btnHatchOK(nullptr);
    // 0 means that no guide step is on show.
    EXPECT_EQ(0u, shownGuide());
}

// A roll belongs to the mode it was trained in, so choosing another mode acts like a discard: the
// pending changes, the row texts and the net change go, and the buttons return to the state before
// training.
TEST_F(SpiritTest, SwitchingModesDropsTheRollOnShow) {
    ASSERT_NE(nullptr, open());
    ASSERT_FALSE(framesOf([&] { screen->btnHatch(nullptr); }).empty());
    spirit->SetPktAttri({Change(0, 50), Change(3, -30)});
    screen->StartcultureSuccess();
    ASSERT_TRUE(nodeShown(O::kNetChangeTag));
    screen->btnSelect(radio(O::kRadioTenCopper));
    // The roll has to leave the subject as well as the view, or changes the player no longer sees
    // would still be waiting there.
    EXPECT_TRUE(spirit->pending.empty());
    EXPECT_FALSE(part(O::kLifeRowTag, 2)->isVisible());
    EXPECT_FALSE(nodeShown(O::kNetChangeTag));
    EXPECT_FALSE(enabled(O::kAcceptTag));
    EXPECT_FALSE(enabled(O::kDiscardTag));
    EXPECT_TRUE(enabled(O::kTrainTag));
    // Nothing told to the server.
    EXPECT_TRUE(sentIds().empty());
}

// The cases run one after another on the same screen without a discard between them. The last one
// expects an empty life text right after a roll that showed +10, so a new roll must also clear the
// rows it does not touch. In the even case 30 and -30 cancel out, and the net label is hidden
// instead of showing 0.
TEST_F(SpiritTest, RollRowsAndNetChange) {
    ASSERT_NE(nullptr, open());
    const cocos2d::ccColor3B red = {255, 20, 20};
    const cocos2d::ccColor3B green = {0, 255, 0};
    struct Case {
        const char* name;
        std::vector<Change> roll;
        const char* life;
        const char* physicDefence;
        const char* net;  // null: hidden
    } cases[] = {
        {"up and down", {Change(0, 50), Change(3, -30)}, "+50", "-30", "-20"},
        {"even", {Change(0, 30), Change(3, -30)}, "+30", "-30", nullptr},
        // A net loss keeps one minus sign.
        {"net loss", {Change(0, 10), Change(3, -30)}, "+10", "-30", "-20"},
        {"only down", {Change(3, -30)}, "", "-30", "-30"},
    };
    for (const Case& c : cases) {
        spirit->SetPktAttri(c.roll);
        screen->StartcultureSuccess();
        // Cast to the label class because the colour is checked as well as the text; the
        // assertions below guard the calls made through these pointers.
        Tessarine::CTTFLabel* life = dynamic_cast<Tessarine::CTTFLabel*>(part(O::kLifeRowTag, 2));
        Tessarine::CTTFLabel* defence = dynamic_cast<Tessarine::CTTFLabel*>(part(O::kPhysicDefenceRowTag, 2));
        ASSERT_NE(nullptr, life);
        ASSERT_NE(nullptr, defence);
        // All change labels are shown together once a roll arrives. A row without a change is told
        // apart by its empty text, not by being hidden.
        EXPECT_TRUE(life->isVisible()) << c.name;
        EXPECT_EQ(c.life, text(life)) << c.name;
        EXPECT_EQ(c.physicDefence, text(defence)) << c.name;
        EXPECT_EQ(red.r, defence->getColor().r) << c.name;
        EXPECT_EQ(red.g, defence->getColor().g) << c.name;
        // An empty label has no colour worth checking, so green is asked for only where the roll
        // raised life.
        if (*c.life) {
            EXPECT_EQ(green.g, life->getColor().g) << c.name;
        }
        // Rows the roll leaves alone show nothing.
        EXPECT_EQ("", text(part(O::kMagicDamageRowTag, 2))) << c.name;
        EXPECT_EQ(c.net != nullptr, nodeShown(O::kNetChangeTag)) << c.name;
        if (c.net) {
            EXPECT_EQ(c.net, labelText(O::kNetChangeTag)) << c.name;
            EXPECT_EQ(red.r, Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CTTFLabel>(screen, O::kNetChangeTag)->getColor().r) << c.name;
        }
    }
}

// Runs the gate for both gold modes. A refusal must open a box that offers a charge, send nothing
// at all, not even the log line, and leave the train button on. A null message in the table marks
// the case where training goes ahead.
TEST_F(SpiritTest, GoldTrainingBelowItsVipAsksForACharge) {
    ASSERT_NE(nullptr, open());
    struct Case {
        const char* name;
        size_t from;
        unsigned int vip;
        const char* message;
    } cases[] = {
        {"lowest level upward", 3, 1, "元宝培养VIP3开放，当前VIP等级不足，是否充值？"},
        {"from the current level", 2, 2, nullptr},
        {"no level allows it", 99, 1, ""},
    };
    for (int tag : {O::kRadioOneGold, O::kRadioTenGold})
        for (const Case& c : cases) {
            // Builds a VIP table of 6 rows, levels 0 to 5, that allow gold training from the given
            // level on. 99 lies beyond the table, so no row allows it.
            setGoldTrainingFrom(c.from, 6);
            setVip(c.vip);
            screen->btnSelect(radio(tag));
            const Frames sent = framesOf([&] { screen->btnHatch(nullptr); });
            if (!c.message) {
                // Allowed: sent, no box.
                EXPECT_EQ(nullptr, box()) << c.name;
                EXPECT_FALSE(sent.empty()) << c.name;
                continue;
            }
            EXPECT_EQ(c.message, boxText()) << c.name << " " << tag;
            EXPECT_TRUE(sent.empty()) << c.name << " " << tag;
            EXPECT_TRUE(enabled(O::kTrainTag)) << c.name;
            // The box is answered and a frame is run so that it is gone before the next case; the
            // case that allows training expects no box to be found.
            box()->onCloseMessageBox(Tessarine::MessageLayer::kResultSecond);
            frame(0.0f);
        }
    // Past the table the last row rules.
    setGoldTrainingFrom(5, 6);
    setVip(9);
    screen->btnSelect(radio(O::kRadioOneGold));
    EXPECT_FALSE(framesOf([&] { screen->btnHatch(nullptr); }).empty());
    EXPECT_EQ(nullptr, box());
}

// The screen can show a hero who is not the player's own. The attribute rows then follow that
// hero, while the train button, the wallet and the nodes meant for the owner are hidden.
TEST_F(SpiritTest, AnotherHeroIsOnlyLookedAt) {
    ASSERT_NE(nullptr, open());
    stl::shared_ptr<Tessarine::QMHeroUnit> other = MakeHero(30, "Other");
    stl::shared_ptr<Tessarine::QMCultureGodSubject> otherSpirit =
        stl::shared_ptr<Tessarine::QMCultureGodSubject>::make();
    // The subject is both registered with the hero and set as its direct pointer, so that it is
    // found by either way of looking it up.
    ASSERT_TRUE(other->AddSubject(otherSpirit));
    other->cultureGodSubject = otherSpirit;
    otherSpirit->battleData.Pair(6)->x = 88;
    screen->SetMaster(other);
    screen->setVisible(true);
    for (int tag : {O::kTrainTag, O::kGoldTag, O::kCopperTag, O::kOwnOnlyTag}) EXPECT_FALSE(nodeShown(tag)) << tag;
    EXPECT_EQ("88", text(part(O::kMagicDamageRowTag, 3)));
    // A null hero changes nothing.
    screen->SetMaster(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ(other, screen->getMaster());
    // Going back to the own hero must bring the hidden nodes back by itself; setVisible is not
    // called again here.
    screen->SetMaster(hero);
    for (int tag : {O::kTrainTag, O::kGoldTag, O::kCopperTag, O::kOwnOnlyTag}) EXPECT_TRUE(nodeShown(tag)) << tag;
}

TEST_F(SpiritTest, PillGainFloatsAndFades) {
    ASSERT_NE(nullptr, open());
    Tessarine::IconValueCtl* gain = Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::IconValueCtl>(screen, O::kPillGainTag);
    ASSERT_NE(nullptr, gain);
    EXPECT_FALSE(gain->isVisible());
    // The value is a total, so going from 50 pills to 62 shows 62 on the pill icon and 62 - 50 =
    // 12 on the floating gain.
    hero->ModifySingleValue(Tessarine::SVC_Drug, 62, false, true);
    EXPECT_EQ("62", iconText(O::kPillTag));
    EXPECT_EQ("12", iconText(O::kPillGainTag));
    EXPECT_TRUE(gain->isVisible());
    EXPECT_FLOAT_EQ(1.3f, gain->getScale());
    // Time is advanced in two steps: after 0.35 s the gain has reached its resting place and is
    // still visible, and after 1.55 s in all it is hidden again.
    run(0.35f);
    EXPECT_NEAR(100.0f, gain->getPositionX(), 0.5f);
    EXPECT_NEAR(120.0f, gain->getPositionY(), 0.5f);
    EXPECT_TRUE(gain->isVisible());
    run(1.2f);
    EXPECT_FALSE(gain->isVisible());
    // The potential follows its value; other values are ignored.
    hero->ModifySingleValue(Tessarine::SVC_Proficiency, 400, false, true);
    EXPECT_EQ("400", iconText(O::kPotentialTag));
    // Money: the icons follow the wallet.
    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 900, false, false, false, false);
    EXPECT_EQ(Money(900), iconText(O::kGoldTag));
}

// The percentage is the value over what the level needs. Level 1 needs 400, so 100 gives 25.00%
// and 1 gives 0.25%. A need of 0 must be caught before the division.
TEST_F(SpiritTest, ProgressTextAndBar) {
    struct Case {
        unsigned int level;
        unsigned int value;
        const char* text;
        float percent;
    } cases[] = {
        {1, 100, "25.00%", 25.0f},
        {1, 1, "0.25%", 0.25f},
        // A level that needs nothing shows no progress.
        {2, 50, "0.00%", 0.0f},
        // Past the table: the last row (needing nothing).
        {7, 50, "0.00%", 0.0f},
    };
    ASSERT_NE(nullptr, open());
    Tessarine::CProgressTimer* bar = Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CProgressTimer>(screen, O::kProgressTag);
    ASSERT_NE(nullptr, bar);
    for (const Case& c : cases) {
        spirit->cultureLevel = c.level;
        spirit->cultureValue = c.value;
        screen->UpdateProgress();
        EXPECT_EQ(c.text, labelText(O::kPotentialTag)) << c.level << " " << c.value;
        // The bar moves to its new percentage over time, so it is read only after the movement has
        // ended.
        run(1.1f);
        EXPECT_NEAR(c.percent, bar->getPercentage(), 0.01f) << c.level << " " << c.value;
    }
}

TEST_F(SpiritTest, RulesAndResourceDialogsAreTheScreensOwn) {
    ASSERT_NE(nullptr, open());
    // The rules layer is built on the first press and not together with the screen.
    EXPECT_EQ(nullptr, screen->getRuleLayer());
    screen->btnDesc(nullptr);
    ASSERT_NE(nullptr, screen->getRuleLayer());
    // Being a child of the screen, the layer is removed along with it and needs no cleanup of its
    // own.
    EXPECT_EQ(screen, screen->getRuleLayer()->getParent());
    EXPECT_TRUE(screen->getRuleLayer()->isVisible());

    screen->btnAddqianneng(nullptr);
    COriginalspiritGetResourceLayer* dialog = screen->getResourceLayer();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(screen, dialog->getParent());
    EXPECT_EQ(hero, dialog->getMaster());
    // A missing node counts as not shown, so only the true expectations prove that a node exists.
    auto shownIn = [&](int tag) {
        cocos2d::CCNode* node = Tessarine::NodeUtil::getDeepChildByTag(dialog, tag);
        return node && node->isVisible();
    };
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(shownIn(R::kPotentialTextTag));
    EXPECT_TRUE(shownIn(R::kPotentialButtonTag));
    EXPECT_FALSE(shownIn(R::kPillTextTag));
    EXPECT_FALSE(shownIn(R::kPillButtonTag));
    screen->btnAddpeiyangdan(nullptr);
    // Both buttons share one dialog: the second press turns the page on the same object and does
    // not build another.
    EXPECT_EQ(dialog, screen->getResourceLayer());
    EXPECT_FALSE(shownIn(R::kPotentialTextTag));
    EXPECT_FALSE(shownIn(R::kPotentialButtonTag));
    EXPECT_TRUE(shownIn(R::kPillTextTag));
    EXPECT_TRUE(shownIn(R::kPillButtonTag));
    // Another page number changes nothing.
    dialog->setVisibleLayer(2);
    EXPECT_TRUE(shownIn(R::kPillTextTag));
    EXPECT_FALSE(shownIn(R::kPotentialTextTag));

    // Reopening the screen hides the rules.
    screen->setVisible(false);
    // Only showing the screen again is checked to hide the rules; the layer is kept and can be
    // opened once more.
    screen->setVisible(true);
    EXPECT_FALSE(screen->getRuleLayer()->isVisible());
}

TEST_F(SpiritTest, ScreenNeedsTheLeadHeroAndLetsGoOfItsEvents) {
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    // Without a lead hero the layout cannot be built, and the caller gets null instead of a
    // half-made screen.
    EXPECT_EQ(nullptr, Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<O>(O::kLayoutPath, mainLayer));
    app->setLeadHero(hero);
    // The figure stands on the screen itself, over the stage.
    O* built = build<O>(O::kLayoutPath);
    ASSERT_NE(nullptr, built);
    ASSERT_NE(nullptr, built->getFigure());
    ASSERT_NE(nullptr, built->getFigure()->GetSprite());
    EXPECT_EQ(built, built->getFigure()->GetSprite()->getParent());
    // A screen that is gone no longer follows the hero's events; one that
    // stays (with a master) does.
    built->SetMaster(hero);
    O* gone = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<O>(O::kLayoutPath, mainLayer);
    ASSERT_NE(nullptr, gone);
    gone->removeFromParentAndCleanup(true);
    // Lets a frame pass after the removal, so that the screen is really gone when the hero's
    // events are raised. A listener it had left behind would then be called on a destroyed object.
    frame(0.0f);
    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 5, false, false, false, false);
    hero->ModifySingleValue(Tessarine::SVC_Drug, 70, false, true);
    // Looks the label up under built, because open() was not called in this test.
    EXPECT_EQ("70", text(Tessarine::NodeUtil::getDeepChildByTag(
                        Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::IconValueCtl>(built, O::kPillTag), Tessarine::IconValueCtl::kLabelTag)));
}

// ---- the search for a stage whose third difficulty is still to clear ----

// Hooks that note where the hero is sent.
class NavigationNotingHooks : public main_layer_test_support::PresetMainSceneHooks {
public:
    // Keeps a copy of the reference and reports success, so the dialog behaves as if the hero had
    // set off although nothing moves.
    bool navigateToNpc(cocos2d::CCScene*, Tessarine::NavigateRefPopulace& ref) override {
        sent.push_back(ref);
        return true;
    }
    std::vector<Tessarine::NavigateRefPopulace> sent;
};

// Record GUIDs: unique per id within a table.
std::string RecordGuid(unsigned id) {
    // Gives the usual 36 characters, with the id in hexadecimal in the first and last group: id 11
    // becomes 6E00000B-0000-0000-0000-00000000000B. Ids above FFFFFF would lengthen the first
    // group and break the form.
    char text[64];
    std::snprintf(text, sizeof text, "6E%06X-0000-0000-0000-%012X", id, id);
    return text;
}

// Used by level 433 alone, so finding it as the target proves that the reference was taken from
// that level's record.
const char* const kNpcGuid = "4C000077-0000-0000-0000-000000000077";
const char* const kOtherNpcGuid = "4C000078-0000-0000-0000-000000000078";

// Level ids are the stage id followed by the difficulty, so the last digit gives DLevel: 433 is
// difficulty 3 of stage 43.
std::string LevelRecord(unsigned id, const char* npc) {
    return "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + RecordGuid(id) + "\" Name=\"关" + std::to_string(id) + "\" DLevel=\"" +
           std::to_string(id % 10) + "\" RefPopulace=\"" + npc + "\"/>";
}

// Sets up the whole chain the search follows: a map names a scene file, the file lists stages, a
// stage lists its levels, and the schedule tells which levels are cleared. Tables and files are
// replaced by small ones, so the expected level can be worked out by hand.
class ResourceSearchTest : public originalspirit_test_support::SpiritFixture {
protected:
    void SetUp() override {
        SpiritFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // checked here before the hero is used.
        if (HasFatalFailure()) return;
        schedule = stl::shared_ptr<Tessarine::QMBattleSchedule>::make();
        ASSERT_TRUE(hero->AddSubject(schedule));
        hero->battleSchedule = schedule;
        // Map 1 is not searched; 2 needs level 99; 3 a mission; 4 names a
        // file by its absolute path (readable, but not a scene folder name); 5 holds stages 41 (two levels), 42
        // and 43; 6 stage 61.
        maps.reset(new table_test_support::StoreTableSwap<Tessarine::GlobalMapAttribute>(
            Tessarine::theAtt.m_GlobalMapAttribute,
            "<Table>"
            "<item ID=\"1\" Guid=\"" + RecordGuid(1) + "\" Name=\"一\" Scene=\"scene/osw_first\" MinLevel=\"1\"/>"
            "<item ID=\"2\" Guid=\"" + RecordGuid(2) + "\" Name=\"二\" Scene=\"scene/osw_first\" MinLevel=\"99\"/>"
            "<item ID=\"3\" Guid=\"" + RecordGuid(3) + "\" Name=\"三\" Scene=\"scene/osw_first\" MinLevel=\"1\" Mission=\"777\"/>"
            "<item ID=\"4\" Guid=\"" + RecordGuid(4) + "\" Name=\"四\" Scene=\"" + writable +
            "/download/scene/osw_first\" MinLevel=\"1\"/>"
            "<item ID=\"5\" Guid=\"" + RecordGuid(5) + "\" Name=\"五\" Scene=\"scene/osw_main\" MinLevel=\"1\"/>"
            "<item ID=\"6\" Guid=\"" + RecordGuid(6) + "\" Name=\"六\" Scene=\"scene/osw_late\" MinLevel=\"1\"/>"
            "</Table>"));
        // DLvels lists a stage's levels in order of difficulty, and the search is about the third
        // entry. Stage 41 has only two and can never be the answer.
        stages.reset(new table_test_support::StoreTableSwap<Tessarine::BattleStageAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::BattleStageAttribute>(),
            "<Table>"
            "<item ID=\"11\" Guid=\"" + RecordGuid(11) + "\" Name=\"甲\" DLvels=\"111;112;113;\"/>"
            "<item ID=\"41\" Guid=\"" + RecordGuid(41) + "\" Name=\"乙\" DLvels=\"411;412;\"/>"
            "<item ID=\"42\" Guid=\"" + RecordGuid(42) + "\" Name=\"丙\" DLvels=\"421;422;423;\"/>"
            "<item ID=\"43\" Guid=\"" + RecordGuid(43) + "\" Name=\"丁\" DLvels=\"431;432;433;\"/>"
            "<item ID=\"61\" Guid=\"" + RecordGuid(61) + "\" Name=\"戊\" DLvels=\"611;612;613;\"/>"
            "</Table>"));
        // Only third levels get a record, since the search has no need of the others.
        levels.reset(new table_test_support::StoreTableSwap<Tessarine::BattleStageDLevelAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::BattleStageDLevelAttribute>(),
            "<Table>" + LevelRecord(113, kOtherNpcGuid) + LevelRecord(423, kOtherNpcGuid) +
                LevelRecord(433, kNpcGuid) + LevelRecord(613, kOtherNpcGuid) + "</Table>"));
        // Maps 1 to 4 all point to this scene and so to level 113. If one of their rules were not
        // kept, the search would end at 113 instead of going on to map 5.
        writeScene("osw_first", "11");
        writeScene("osw_main", "41;42;43");
        writeScene("osw_late", "61");
        // Stage 42 counts as cleared from the start, so in map 5 the search passes 41 and 42 and
        // stops at 43.
        schedule->SetSchedule(423, Tessarine::BE_ThreeStars);

        noting.mainScene = mainScene;
        Tessarine::AppDelegate::setSceneHooks(&noting);
        ASSERT_NE(nullptr, open());
        screen->btnAddqianneng(nullptr);
        dialog = screen->getResourceLayer();
        ASSERT_NE(nullptr, dialog);
    }
    void TearDown() override {
        // The hooks are put back first because noting is a member of this fixture and dies with
        // it. The base is torn down while the replaced tables are still in place, and the tables
        // are restored after that.
        Tessarine::AppDelegate::setSceneHooks(&hooks);
        SpiritFixture::TearDown();
        levels.reset();
        stages.reset();
        maps.reset();
    }

    // A scene file in the download folder, searched before the bundle.
    void writeScene(const char* name, const char* stageList) {
        const std::string folder = writable + "/download/scene";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and is complete before the search reads it.
        std::ofstream(folder + "/" + name) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene Version=\"1\" "
                                              "SceneName=\"测试\" BattleStages=\""
                                           << stageList << "\"><Layer Index=\"0\"/></Scene>\n";
    }
    bool screenStacked() {
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == screen) return true;
        return false;
    }

    NavigationNotingHooks noting;
    stl::shared_ptr<Tessarine::QMBattleSchedule> schedule;
    // The swaps are held by pointer so that they can be made in SetUp and undone at a chosen point
    // in TearDown. Resetting an empty one does no harm when SetUp stopped early.
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::GlobalMapAttribute>> maps;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::BattleStageAttribute>> stages;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::BattleStageDLevelAttribute>> levels;
    // Not owned: the dialog is a child of the screen.
    COriginalspiritGetResourceLayer* dialog = nullptr;
};

// Maps 1 to 4 are passed over, and in map 5 stage 43 is the first with an open third level, which
// gives 433. Setting off closes the dialog and takes the screen off the stack as well.
TEST_F(ResourceSearchTest, GoesToTheFirstStageWhoseThirdLevelIsOpen) {
    ASSERT_TRUE(screenStacked());
    dialog->btnGo(nullptr);
    ASSERT_EQ(1u, noting.sent.size());
    EXPECT_EQ(12u, noting.sent[0].kind);
    EXPECT_EQ(433u, noting.sent[0].GetValueNumber());
    EXPECT_TRUE(noting.sent[0].target == _String2Guid(kNpcGuid));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(screenStacked());
}

TEST_F(ResourceSearchTest, MapRulesDecideWhereTheSearchLooks) {
    struct Case {
        const char* name;
        bool missionDone;
        bool heroLevel99;
        bool mainCleared;
        unsigned int level;  // 0: nothing found
    } cases[] = {
        {"mission done opens map 3", true, false, false, 113},
        {"level 99 opens map 2", false, true, false, 113},
        {"map 5 cleared: map 6", false, false, true, 613},
    };
    for (const Case& c : cases) {
        if (c.missionDone) finishMission(777);
        if (c.heroLevel99) heroRecord->Level = 99;
        // One star is enough for a level to count as cleared. Unlike the mission and the hero's
        // level, this is not undone after the case, so the case has to stay last.
        if (c.mainCleared) schedule->SetSchedule(433, Tessarine::BE_OneStar);
        noting.sent.clear();
        dialog->setVisible(true);
        dialog->btnGo(nullptr);
        ASSERT_EQ(1u, noting.sent.size()) << c.name;
        EXPECT_EQ(c.level, noting.sent[0].GetValueNumber()) << c.name;
        // The mission and the level are put back, so that each case opens only the map it names.
        hero->missionSubject->completed.clear();
        heroRecord->Level = 20;
        // The screen goes back on the stack for the next case.
        mainLayer->openOriginalDialog();
        screen->btnAddqianneng(nullptr);
    }
}

// With 433 and 613 cleared, the only open third level is 113, and the maps leading to it are shut.
// The screen stays on the stack here, unlike after a successful search.
TEST_F(ResourceSearchTest, NothingLeftOnlyClosesTheDialog) {
    schedule->SetSchedule(433, Tessarine::BE_OneStar);
    schedule->SetSchedule(613, Tessarine::BE_OneStar);
    dialog->btnGo(nullptr);
    EXPECT_TRUE(noting.sent.empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(screenStacked());
}

// ---- screenshots ----

class SpiritRenderTest : public originalspirit_test_support::SpiritFixture {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(SpiritRenderTest, ScreenAfterARollAndTheResourceDialog) {
    ASSERT_NE(nullptr, open());
    spirit->battleData.Pair(1)->x = 1200;
    spirit->battleData.Pair(4)->x = 310;
    spirit->battleData.Pair(5)->x = 180;
    spirit->battleData.Pair(6)->x = 260;
    spirit->battleData.Pair(7)->x = 150;
    spirit->cultureValue = 100;
    screen->UpdateProgress();
    screen->UpdateAttriValue();
    ASSERT_FALSE(framesOf([&] { screen->btnHatch(nullptr); }).empty());
    spirit->SetPktAttri({Change(0, 50), Change(3, -30)});
    screen->StartcultureSuccess();
    // Gives the progress bar time to finish moving, so that the picture does not depend on the
    // moment it is taken.
    run(1.2f);
    // A fatal failure inside the helper would only leave the helper; the wrapper makes it stop the
    // test too.
    ASSERT_NO_FATAL_FAILURE(snapView("OriginalspiritRender", "roll"));
    screen->btnAddqianneng(nullptr);
    run(0.5f);
    ASSERT_NO_FATAL_FAILURE(snapView("OriginalspiritRender", "resource_potential"));
    screen->btnAddpeiyangdan(nullptr);
    ASSERT_NO_FATAL_FAILURE(snapView("OriginalspiritRender", "resource_pills"));
    // The resource dialog is hidden first so that it does not show up in the picture of the rules.
    screen->getResourceLayer()->setVisible(false);
    screen->btnDesc(nullptr);
    run(0.5f);
    ASSERT_NO_FATAL_FAILURE(snapView("OriginalspiritRender", "rules"));
}

}  // namespace originalspiritlayer_test
