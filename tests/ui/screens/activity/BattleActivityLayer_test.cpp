// The battle activity screen: the difficulty preselected by the day's
// practice-room grade, the panels, costs and counts, the description's line
// breaks, the VIP requirement, the entry checks in their order, the request
// with its log and sound, the remembered check box and the enter lock.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/screens/activity/BattleActivityTestSupport.h"

namespace battleactivitylayer_test {

using namespace battleactivity_test_support;
using Tessarine::CBattleActivityLayer;

// Runs the screen through the fixture's open(), which shows it for a GUID and a game-activity
// index, then presses its handlers directly and compares labels, toasts, message boxes and
// captured frames. Tests that open the screen more than once close it and run a frame in between.
// Such tests also carry hero values, counts and label text from one opening to the next, so the
// order of the steps inside a test matters.
class BattleActivityScreenTest : public BattleActivityFixture {};

// TodayLianGongFang is matched against the battle ids of the opened activity, and the position of
// the match becomes the choice. The practice room lists 1, 2, 3, so 3 gives index 2; the island
// lists 21, 22, so 22 gives index 1. A value the activity does not list, such as 5 for the
// practice room, falls back to index 0.
TEST_F(BattleActivityScreenTest, TheDaysGradePreselectsTheDifficulty) {
    const struct {
        const char* guid;
        uint32_t today;
        unsigned int chosen;
    } cases[] = {
        {kPracticeGuid, 3, 2}, {kPracticeGuid, 2, 1}, {kPracticeGuid, 1, 0}, {kPracticeGuid, 5, 0},
        {kIslandGuid, 22, 1},  {kIslandGuid, 21, 0},  {kIslandGuid, 3, 0},   {kCatchGuid, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.guid) + " " + std::to_string(c.today));
        // Must be set before open(), because the choice is made while the screen is being shown.
        battles->TodayLianGongFang = c.today;
        ASSERT_NE(nullptr, open(c.guid, 3));
        EXPECT_EQ(c.chosen, screen->getChosenIndex());
        // Checks the mark on all three panel positions, so a mark left over from the previous case
        // fails as well as a missing one.
        for (unsigned int i = 0; i < 3; ++i)
            EXPECT_EQ(i == c.chosen,
                      partShown(screen, Screen::kFirstPanelTag + static_cast<int>(i), Screen::kPanelMarkTag))
                << i;
        mainLayer->closeTopmostUI();
        frame(0.0f);
    }
}

TEST_F(BattleActivityScreenTest, PanelsShowEachDifficultyAndTheChosenCosts) {
    // Battle 2 has one entry used, so of the three panels just the middle one reads 1/3.
    battles->SynBattleActivityNum(2, 1);
    ASSERT_NE(nullptr, open(kPracticeGuid, 3));
    // The pictures arrive separately from the texts, so they have to be delivered before the image
    // checks below.
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ("第一行\r\n第二行", text(screen, Screen::kDescTag)) << "the written-out escape is a line break";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int panel = Screen::kFirstPanelTag + i;
        EXPECT_TRUE(shown(screen, panel));
        EXPECT_EQ("需要等级1级", partText(screen, panel, Screen::kPanelNeedTag));
        EXPECT_EQ("1", partText(screen, panel, Screen::kPanelMultipleTag));
        // The fixture writes the battle's id into its description, which shows that panel i holds
        // battle i + 1 of the practice room.
        EXPECT_EQ("说明" + std::to_string(i + 1), partText(screen, panel, Screen::kPanelDescTag));
        EXPECT_EQ(i == 1 ? "次数:1/3" : "次数:0/3", partText(screen, panel, Screen::kPanelCountTag));
        EXPECT_TRUE(partShown(screen, panel, Screen::kPanelCountTag));
        for (int image : {Screen::kPanelIconTag, Screen::kPanelPicture0Tag, Screen::kPanelPicture1Tag}) {
            EXPECT_TRUE(partShown(screen, panel, image)) << image;
            EXPECT_NE(nullptr, Tessarine::NodeUtil::getBgImg(part(screen, panel, image), -3)) << image;
        }
    }
    // Nothing preselects another difficulty here, so these are the costs of battle 1: 0 gold, 100
    // copper, 5 stamina.
    EXPECT_EQ("0", cost(screen, Screen::kGoldTag));
    EXPECT_EQ("100", cost(screen, Screen::kCopperTag));
    EXPECT_EQ("5", cost(screen, Screen::kStaminaTag));
    for (int tag : {Screen::kDoubleTextTag, Screen::kDoubleText1Tag, Screen::kDoubleText2Tag})
        EXPECT_FALSE(shown(screen, tag)) << tag;
    // The 5 is the daily limit of game activity 3, a separate counter from the 3 entries each
    // practice battle allows.
    EXPECT_EQ("活动次数:0/5", text(screen, Screen::kActivityCountTag));
    EXPECT_TRUE(shown(screen, Screen::kActivityCountTag));

    // Choosing moves the mark and replaces the costs with those of battle 3: 5 gold, 500 copper,
    // 10 stamina.
    choose(screen, Screen::kFirstPanelTag + 2);
    EXPECT_EQ(2u, screen->getChosenIndex());
    EXPECT_TRUE(partShown(screen, Screen::kFirstPanelTag + 2, Screen::kPanelMarkTag));
    EXPECT_FALSE(partShown(screen, Screen::kFirstPanelTag, Screen::kPanelMarkTag));
    EXPECT_EQ("5", cost(screen, Screen::kGoldTag));
    EXPECT_EQ("500", cost(screen, Screen::kCopperTag));
    EXPECT_EQ("10", cost(screen, Screen::kStaminaTag));
    // Panel tags run from kFirstPanelTag to kFirstPanelTag + 2, so this one is the first outside
    // the range and the earlier choice has to stand.
    choose(screen, Screen::kFirstPanelTag + 3);
    EXPECT_EQ(2u, screen->getChosenIndex()) << "a tag past the panels chooses nothing";
}

// The island has two battles for three panels, and its game activity 4 has a daily number of 0,
// which stands for no limit. The unused panel must lose its texts, icon and count as well as its
// own visibility.
TEST_F(BattleActivityScreenTest, TwoDifficultiesHideTheThirdPanelAndNoLimitHidesTheCount) {
    ASSERT_NE(nullptr, open(kIslandGuid, 4));
    EXPECT_TRUE(shown(screen, Screen::kFirstPanelTag + 1));
    EXPECT_FALSE(shown(screen, Screen::kFirstPanelTag + 2));
    EXPECT_EQ("", partText(screen, Screen::kFirstPanelTag + 2, Screen::kPanelNeedTag));
    EXPECT_EQ("", partText(screen, Screen::kFirstPanelTag + 2, Screen::kPanelDescTag));
    EXPECT_FALSE(partShown(screen, Screen::kFirstPanelTag + 2, Screen::kPanelIconTag));
    EXPECT_FALSE(partShown(screen, Screen::kFirstPanelTag + 2, Screen::kPanelCountTag));
    EXPECT_FALSE(shown(screen, Screen::kActivityCountTag)) << "the game activity has no daily limit";
    mainLayer->closeTopmostUI();
    frame(0.0f);

    // "木人桩": no entry limit, an empty description keeps the label.
    ASSERT_NE(nullptr, open(kPracticeGuid, 3));
    // Taken from the practice room, whose description is not empty, so that the comparison after
    // the next opening shows the old text being kept.
    const std::string before = text(screen, Screen::kDescTag);
    mainLayer->closeTopmostUI();
    frame(0.0f);
    // Seven entries are recorded against a limit of 0. If 0 were read as a real limit, the press
    // below would be refused and no frame would be sent.
    battles->SynBattleActivityNum(45, 7);
    ASSERT_NE(nullptr, open(kPlainGuid, 8));
    EXPECT_EQ(before, text(screen, Screen::kDescTag));
    EXPECT_FALSE(partShown(screen, Screen::kFirstPanelTag, Screen::kPanelCountTag));
    screen->btnEnterBattle(enterButton(screen));
    EXPECT_EQ((Frames{enterFrame(45, 8), logFrame(20, 8, 0)}), takeFrames()) << "entries are unlimited";
}

// In the table text the escape is four plain characters, backslash r backslash n, and just the
// whole sequence is turned into a line break. A backslash r standing alone stays as written.
TEST_F(BattleActivityScreenTest, DescriptionEscapesBecomeLineBreaks) {
    const struct {
        std::string desc;
        std::string shown;
    } cases[] = {
        {"甲\\r\\n乙", "甲\r\n乙"}, {"a\\r\\nb\\r\\nc", "a\r\nb\r\nc"},   {"a\\r\\n", "a\r\n"},
        {"\\r\\nb", "\r\nb"},       {"plain \\r text", "plain \\r text"}, {"no escape", "no escape"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, CBattleActivityLayer::DescriptionText(c.desc.c_str()).c_str()) << c.desc;

    // Cut to 999 bytes, never inside a character.
    std::string longText;
    while (longText.size() < 1200) longText += "练";
    // The sample character takes three bytes in UTF-8, so the loop above stops at 1200 bytes and
    // the cut leaves 333 whole characters, 999 bytes.
    const std::string cut = CBattleActivityLayer::DescriptionText(longText.c_str()).c_str();
    EXPECT_LE(cut.size(), CBattleActivityLayer::kDescLimit);
    EXPECT_EQ(0u, cut.size() % 3);
    EXPECT_EQ(999u, cut.size());
}

// GetNeedVIPLevelByName gives back the required level and writes the activity's kind into its
// second argument. For kind 5 the result is the lowest VIP level holding the capability, which the
// fixture grants from level 4 on; a kind no level holds gives 0.
TEST_F(BattleActivityScreenTest, TheVipRequirementAppliesToTheMiddleDifficultyOnly) {
    int kind = 0;
    EXPECT_EQ(4u, CBattleActivityLayer::GetNeedVIPLevelByName("抓捕逃犯", kind));
    EXPECT_EQ(5, kind);
    EXPECT_EQ(0u, CBattleActivityLayer::GetNeedVIPLevelByName("灵兽岛", kind)) << "no level has kind 4";
    EXPECT_EQ(4, kind);
    EXPECT_EQ(0u, CBattleActivityLayer::GetNeedVIPLevelByName("练功房", kind));
    EXPECT_EQ(17, kind);

    // The hero is level 30 here, above the required 10, so the middle panel is free to show the
    // VIP requirement in place of the level.
    ASSERT_NE(nullptr, open(kCatchGuid, 7));
    EXPECT_EQ("需要等级10级", partText(screen, Screen::kFirstPanelTag, Screen::kPanelNeedTag));
    EXPECT_EQ("需要VIP4级", partText(screen, Screen::kFirstPanelTag + 1, Screen::kPanelNeedTag));
    EXPECT_EQ("需要等级10级", partText(screen, Screen::kFirstPanelTag + 2, Screen::kPanelNeedTag));

    // Hero VIP 2 below 4: only difficulty 1 asks for a charge; the others
    // reach the level test.
    setLevel(5);
    for (unsigned int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        choose(screen, Screen::kFirstPanelTag + static_cast<int>(index));
        screen->btnEnterBattle(enterButton(screen));
        // The VIP check comes before the level check: at level 5 of 10 both would fail for the
        // middle difficulty, yet just the charge question appears and no toast.
        if (index == 1) {
            EXPECT_EQ("该副本需要VIP4开放，当前VIP等级不足，是否充值", boxText());
            EXPECT_EQ("", lastToast());
            dismissBox();
        } else {
            EXPECT_EQ("<no box>", boxText());
            EXPECT_EQ("等级不够不能进入", lastToast());
            clearToasts();
        }
        EXPECT_TRUE(takeFrames().empty());
    }
    // Below the level the panel keeps the level text.
    screen->UpdateConsume();
    EXPECT_EQ("需要等级10级", partText(screen, Screen::kFirstPanelTag + 1, Screen::kPanelNeedTag));

    // Without VIP rows there is no requirement.
    Tessarine::theAtt.vipCapabilities.clear();
    EXPECT_EQ(0u, CBattleActivityLayer::GetNeedVIPLevelByName("抓捕逃犯", kind));
}

// Each failing check stops entering, in this order.
TEST_F(BattleActivityScreenTest, EntryChecksComeInOrder) {
    struct Case {
        const char* what;
        unsigned int index;
        std::function<void()> prepare;
        const char* toast;
        const char* box;
    };
    // Each row breaks one condition, and the last breaks two to show which is met first. The
    // amounts sit one below the price of the chosen battle: 99 of 100 copper, 4 of 5 gold, 7 of 8
    // stamina. The 20 gold in the stamina question is the fixture's first purchase price.
    const Case cases[] = {
        {"the day's activity entries are used up", 0, [this] { games->GetGameActivity(3)->nNum = 5; },
         "活动次数已经用完,请明天再来", "<no box>"},
        {"too little copper", 0,
         [this] { hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 99, false, false, false, false); }, "",
         "铜币不足"},
        {"too little gold", 2,
         [this] { hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 4, false, false, false, false); }, "",
         "元宝不足"},
        {"too little stamina", 1,
         [this] { hero->ModifySingleValue(Tessarine::SVC_Stamina, 7, false, false); }, "",
         "体力不足,要花费20元宝购买50体力吗?"},
        {"a grade below the day's", 0, [this] { battles->TodayLianGongFang = 2; },
         "等级高于活动等级，该活动档次不能参加.", "<no box>"},
        {"the difficulty's entries are used up", 1, [this] { battles->SynBattleActivityNum(2, 3); },
         "次数己满不能进入", "<no box>"},
        {"copper is tested before the used-up entries", 1,
         [this] {
             // Battle 2 allows 3 entries and all are used, and the hero has no copper either. The
             // copper box with an empty toast proves that the entries were not reached.
             battles->SynBattleActivityNum(2, 3);
             hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 0, false, false, false, false);
         },
         "", "铜币不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(nullptr, open(kPracticeGuid, 3));
        choose(screen, Screen::kFirstPanelTag + static_cast<int>(c.index));
        // Runs after opening and choosing on purpose. A grade set earlier would change the
        // preselection, and the row for a grade below the day's needs index 0 chosen while the
        // day's grade is 2.
        c.prepare();
        app->sounds.clear();
        screen->btnEnterBattle(enterButton(screen));
        EXPECT_EQ(c.toast, lastToast());
        EXPECT_EQ(c.box, boxText());
        // A refused entry leaves no trace: no request or log frame, no sound, and the button stays
        // usable because the lock belongs to a request that was sent.
        EXPECT_TRUE(takeFrames().empty());
        EXPECT_TRUE(app->sounds.empty());
        EXPECT_TRUE(enterEnabled(screen));
        // The box and the toast outlive the press, so both are removed before they can be taken
        // for the next row's answer.
        dismissBox();
        clearToasts();
        mainLayer->closeTopmostUI();
        frame(0.0f);
        // Back to a hero that may enter.
        games->GetGameActivity(3)->nNum = 0;
        battles->OnNextDayUpdateSubject();
        battles->TodayLianGongFang = 0;
        // The same amounts that SetUp gives, so a row does not inherit the shortage of the one
        // before it.
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 1000, false, false, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 100000, false, false, false, false);
        hero->ModifySingleValue(Tessarine::SVC_Stamina, 100, false, false);
    }
}

// The day's grade 2 preselects battle 2, so the request names battle 2 and game activity 3 without
// a choice being made. The request comes first and the log frame second, and the comparison
// depends on that order.
TEST_F(BattleActivityScreenTest, EnteringSendsLogsPlaysAndLocksTheButtonForTenSeconds) {
    battles->TodayLianGongFang = 2;
    ASSERT_NE(nullptr, open(kPracticeGuid, 3));
    ASSERT_EQ(1u, screen->getChosenIndex());
    app->sounds.clear();
    screen->btnEnterBattle(enterButton(screen));
    EXPECT_EQ((Frames{enterFrame(2, 3), logFrame(20, 3, 0)}), takeFrames());
    EXPECT_EQ(std::vector<std::string>{"sound/openfight.wav"}, app->sounds);
    EXPECT_FALSE(enterEnabled(screen));
    // The two runs bracket the ten seconds: 9.5 is still locked, 9.5 + 0.6 = 10.1 is past the end.
    run(9.5f);
    EXPECT_FALSE(enterEnabled(screen));
    run(0.6f);
    EXPECT_TRUE(enterEnabled(screen));

    // The battle scene's exit and a new showing unlock it at once.
    screen->btnEnterBattle(enterButton(screen));
    EXPECT_FALSE(enterEnabled(screen));
    screen->OnBattleSceneExit();
    EXPECT_TRUE(enterEnabled(screen));
    // Runs past the ten seconds of the lock that was lifted early, to show that nothing left from
    // it changes the button later.
    run(11.0f);
    EXPECT_TRUE(enterEnabled(screen));
    // Locks the button once more and closes the screen with the lock still running, so the enabled
    // button after reopening comes from the new showing and not from elapsed time.
    screen->btnEnterBattle(enterButton(screen));
    mainLayer->closeTopmostUI();
    frame(0.0f);
    ASSERT_NE(nullptr, open(kPracticeGuid, 3));
    EXPECT_TRUE(enterEnabled(screen));
}

// The stored value does not have the same sense for both activities: a tick is kept as 0 for the
// practice room and as 1 for the island. Code that reads RememberedChoice has to know the activity
// before it interprets the value.
TEST_F(BattleActivityScreenTest, TheCheckBoxIsRememberedByActivityName) {
    const struct {
        const char* guid;
        unsigned int index;
        bool ticked;
        const char* name;
        const char* value;
    } cases[] = {
        {kPracticeGuid, 3, true, "练功房", "0"},
        {kPracticeGuid, 3, false, "练功房", "1"},
        {kIslandGuid, 4, true, "灵兽岛", "1"},
        {kIslandGuid, 4, false, "灵兽岛", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.ticked ? " ticked" : " clear"));
        ASSERT_NE(nullptr, open(c.guid, c.index));
        Tessarine::CheckBoxButton* check =
            Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CheckBoxButton>(screen,
                                                                                     Screen::kDoubleCheckTag);
        ASSERT_NE(nullptr, check);
        // The tick alone is not what the test relies on; the value is read after the press of the
        // enter button.
        check->setChecked(c.ticked);
        screen->btnEnterBattle(enterButton(screen));
        EXPECT_EQ(c.value, std::string(CBattleActivityLayer::RememberedChoice(c.name).c_str()));
        // The choice is also an attribute of the profile's root node, with the activity's name as
        // the attribute name. This is why the name has to be a valid one.
        kdx_singlebyte::XmlNode* root = app->getProfile().FindFirstNode(Screen::kProfileRoot);
        ASSERT_NE(nullptr, root);
        EXPECT_EQ(c.value, std::string(root->FindAttribValue(c.name).c_str()));
        takeFrames();
        // The press locked the enter button; showing the screen again unlocks it, so the next row
        // can enter without waiting.
        mainLayer->closeTopmostUI();
        frame(0.0f);
    }
}

// A name that cannot be a profile attribute (a path, a space) is kept for
// this run only and never reaches the profile.
TEST_F(BattleActivityScreenTest, ANameTheProfileCannotHoldIsKeptForTheSession) {
    // The fixture's swap has to end before the new one begins. With reset(new ...) alone the new
    // table would be installed first, and the old swap, on being destroyed, would put the bundle's
    // rows back over it.
    activities.reset();
    activities.reset(new table_test_support::StoreTableSwap<Tessarine::BattleActivityAttribute>(
        Tessarine::theAtt.m_BattleActivityAttribute,
        "<Table>" + Activity(6, kPlainGuid, "木人/桩 二", "x", {45}) + "</Table>"));
    ASSERT_NE(nullptr, open(kPlainGuid, 8));
    screen->btnEnterBattle(enterButton(screen));
    EXPECT_EQ((Frames{enterFrame(45, 8), logFrame(20, 8, 0)}), takeFrames());
    EXPECT_EQ("0", std::string(CBattleActivityLayer::RememberedChoice("木人/桩 二").c_str()));
    kdx_singlebyte::XmlNode* root = app->getProfile().FindFirstNode(Screen::kProfileRoot);
    EXPECT_TRUE(root == nullptr || root->m_Attribs.empty());
    // Looks for the part before the slash, which would exist as a node if the name had been taken
    // for a path.
    EXPECT_EQ(nullptr, app->getProfile().FindFirstNode("木人"));
    // With the session's choices gone the answer is empty, so the "0" above came from memory and
    // not from the profile.
    CBattleActivityLayer::ForgetSessionChoices();
    EXPECT_EQ("", std::string(CBattleActivityLayer::RememberedChoice("木人/桩 二").c_str()));
}

// Packet 381 carries a battle id in n1 and its used entries in n2. The subject keeps the number
// even when no screen exists, and a screen opened later reads it from there.
TEST_F(BattleActivityScreenTest, CountPacketsRefreshTheBuiltScreen) {
    // Before the screen is built a count builds nothing.
    Tessarine::NetPacket_IntInt count(381);
    count.n1 = 1;
    count.n2 = 2;
    test_support::ReceiveGamePacket(*app, count);
    EXPECT_EQ(2u, battles->getBattleActivityUnit(1)->nNum);

    ASSERT_NE(nullptr, open(kPracticeGuid, 3));
    EXPECT_EQ("次数:2/3", partText(screen, Screen::kFirstPanelTag, Screen::kPanelCountTag));
    // Battle 3 is the third panel. The label is read without reopening, so the packet itself has
    // to refresh it.
    count.n1 = 3;
    count.n2 = 1;
    test_support::ReceiveGamePacket(*app, count);
    EXPECT_EQ("次数:1/3", partText(screen, Screen::kFirstPanelTag + 2, Screen::kPanelCountTag));

    // Packet 382 starts a new day: n1 becomes the day's grade, and the used entries return to zero
    // on the open screen, here from 2 and 1.
    Tessarine::NetPacket_Int nextDay(382);
    nextDay.n1 = 3;
    test_support::ReceiveGamePacket(*app, nextDay);
    EXPECT_EQ(3u, battles->TodayLianGongFang);
    EXPECT_EQ("次数:0/3", partText(screen, Screen::kFirstPanelTag, Screen::kPanelCountTag));
    EXPECT_EQ("次数:0/3", partText(screen, Screen::kFirstPanelTag + 2, Screen::kPanelCountTag));

    // The handler is called without a sender and has to leave the fresh counts as they are.
    screen->btnOpen(nullptr);
    EXPECT_EQ("次数:0/3", partText(screen, Screen::kFirstPanelTag, Screen::kPanelCountTag));
}

// Building fails in initAfterCreate when the application has no lead hero, and the caller then
// receives null instead of a half-built screen.
TEST_F(BattleActivityScreenTest, WithoutAHeroTheScreenIsNotBuilt) {
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ(nullptr, mainLayer->getBattleActivityLayer());
    EXPECT_TRUE(main_layer_test_support::mainLogged("CBattleActivityLayer::initAfterCreate failed"));
    // Gives the application its hero back before TearDown runs.
    app->setLeadHero(hero);
}

}  // namespace battleactivitylayer_test
