/*
 * Checks the helper screen, a list of option rows under topic tabs, where each row can lead to
 * another screen. The first half builds single rows and looks at how an option fills them, when
 * level or time closes their go-to button, and which target the button asks for. The second half
 * opens the whole screen and follows tab choice, row tags, closing and showing again. Go-to
 * requests land in the shared record returned by Opened, as pairs of main layer and target, unless
 * a test puts the real opener back.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "extensions/CCScrollView.h"
#include "ui/screens/activity/HelperTestSupport.h"
#include "ui/screens/activity/LotteryDrawLayer.h"

namespace helperlayer_test {

using helper_test_support::HelperFixture;
using helper_test_support::Opened;
using Tessarine::HelperGoto;
using Tessarine::HelperOptionAttribute;
using Tessarine::HelperOptionClassify;

// A row's tag with its option's name, in list order. The tag is kept because it can skip numbers.
typedef std::vector<std::pair<int, std::string>> Rows;

// Adds option records for classifies that the table doesn't cover.
class HelperRows : public HelperFixture {
protected:
    // An option record of the test's own (classify outside the table).
    const HelperOptionAttribute* ownOption(int classify, const char* icon = "ui/image/icon/value_gold.png") {
        REF<HelperOptionAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->Name = "自选";
        record->Des = "自选说明";
        record->Icon = icon;
        record->Classify = static_cast<HelperOptionClassify>(classify);
        // The row is handed a plain pointer, so the reference kept in own is what holds the record
        // alive after this function returns.
        own.push_back(record);
        return record.get();
    }
    const HelperOptionAttribute* optionOf(int classify) {
        // For 1 to 23 the table's record with the same id is used; 0 and 24 fall outside and get a
        // record made on the spot.
        return classify >= 1 && classify <= 23 ? option(static_cast<uint32_t>(classify))
                                               : ownOption(classify);
    }

    std::vector<REF<HelperOptionAttribute>> own;
};

// What decides a classify: a function's rule (function n closes until level
// 100 + n), an activity (closed until the level given), always, never.
struct LimitCase {
    // A level of 0 means that no level is involved, as with Always and Never.
    int classify;
    enum Kind { Function, Activity, Always, Never } kind;
    int level;
};

// For example, classify 2 follows function 10 and so opens at 110, while classify 8 hangs on an
// activity that opens at 301.
const LimitCase kLimitCases[] = {
    {1, LimitCase::Function, 127},  {2, LimitCase::Function, 110},  {3, LimitCase::Function, 111},
    {4, LimitCase::Function, 108},  {5, LimitCase::Function, 109},  {6, LimitCase::Function, 102},
    {7, LimitCase::Function, 112},  {8, LimitCase::Activity, 301},  {9, LimitCase::Always, 0},
    {10, LimitCase::Function, 129}, {11, LimitCase::Activity, 202}, {12, LimitCase::Function, 127},
    {13, LimitCase::Activity, 302}, {14, LimitCase::Always, 0},     {15, LimitCase::Activity, 204},
    {16, LimitCase::Activity, 303}, {17, LimitCase::Function, 130}, {18, LimitCase::Function, 125},
    {19, LimitCase::Activity, 203}, {20, LimitCase::Activity, 304}, {21, LimitCase::Always, 0},
    {22, LimitCase::Always, 0},     {23, LimitCase::Activity, 305}, {0, LimitCase::Never, 0},
    {24, LimitCase::Never, 0},
};

TEST_F(HelperRows, EachClassifyIsLimitedByItsRuleWithItsReason) {
    // Level 1 is below each limit in the table and 400 above the highest, 305, so each row with a
    // level is seen both closed and open. The exact limit isn't tried.
    for (int level : {1, 400}) {
        setLevel(level);
        for (const LimitCase& c : kLimitCases) {
            SCOPED_TRACE("classify " + std::to_string(c.classify) + " at level " + std::to_string(level));
            Row* row = makeRow();
            ASSERT_NE(nullptr, row);
            row->SetUnit(optionOf(c.classify));
            // Classify 8 at level 1 is closed with \"301级开放\"; at 400 it passes 301 and is open.
            // Never stays closed at both levels.
            const bool open = c.kind == LimitCase::Always || (c.kind != LimitCase::Never && level >= c.level);
            EXPECT_EQ(open, gotoEnabled(row));
            EXPECT_EQ(!open, shown(row, Row::kReasonTag));
            if (!open) {
                // Only Never gets here with level 0: its reason is shown but holds no text.
                const std::string reason = c.level ? std::to_string(c.level) + "级开放" : "";
                EXPECT_EQ(reason, text(row, Row::kReasonTag));
            }
            if (c.kind == LimitCase::Always) {
                EXPECT_EQ("", text(row, Row::kReasonTag));
            }
        }
    }
}

TEST_F(HelperRows, NewbieShopClosedOnceItsTimeIsOverWhateverTheRule) {
    // At level 400 the level rule, 130, would open this row, and at level 1 it would give
    // \"130级开放\". The closed text at both levels shows that the end of the newbie time overrides
    // the rule.
    hero->newbieEndTime = 0;
    for (int level : {1, 400}) {
        SCOPED_TRACE(level);
        setLevel(level);
        Row* row = makeRow();
        ASSERT_NE(nullptr, row);
        row->SetUnit(option(17));
        EXPECT_FALSE(gotoEnabled(row));
        EXPECT_TRUE(shown(row, Row::kReasonTag));
        EXPECT_EQ("该功能已关闭", text(row, Row::kReasonTag));
    }
}

TEST_F(HelperRows, RowFilledFromItsOption) {
    Row* row = makeRow();
    ASSERT_NE(nullptr, row);
    row->SetUnit(option(9));
    EXPECT_EQ(option(9), row->getOption());
    EXPECT_EQ("选项9", text(row, Row::kNameTag));
    EXPECT_EQ("说明9", text(row, Row::kDescTag));
    // Pictures are delivered before the icon's image is looked for, since the row's name and
    // description don't depend on them but the icon does.
    ASSERT_TRUE(deliverPictures());
    cocos2d::CCNode* icon = Tessarine::NodeUtil::getDeepChildByTag(row, Row::kIconTag);
    ASSERT_NE(nullptr, icon);
    EXPECT_NE(nullptr, Tessarine::NodeUtil::getBgImg(icon, -3));
}

TEST_F(HelperRows, OptionWithoutIconLeavesTheRowEmpty) {
    setLevel(400);
    Row* row = makeRow();
    ASSERT_NE(nullptr, row);
    // A second row that never gets an option supplies the layout's own texts to compare with, so
    // the test needn't know them.
    Row* before = makeRow();
    ASSERT_NE(nullptr, before);
    row->SetUnit(ownOption(2, ""));
    // The option is remembered even though nothing was drawn from it, so a non-null getOption
    // doesn't mean that the row was filled.
    EXPECT_NE(nullptr, row->getOption());
    for (int tag : {Row::kNameTag, Row::kDescTag, Row::kReasonTag})
        EXPECT_EQ(text(before, tag), text(row, tag)) << tag;
    EXPECT_FALSE(shown(row, Row::kReasonTag));
    EXPECT_EQ(nullptr,
              Tessarine::NodeUtil::getBgImg(Tessarine::NodeUtil::getDeepChildByTag(row, Row::kIconTag), -3));
    // Null is ignored and doesn't clear the row: the option set before stays.
    row->SetUnit(nullptr);
    EXPECT_NE(nullptr, row->getOption());
}

TEST_F(HelperRows, WithoutTheActivitySubjectTheLimitIsLeftAlone) {
    // The name is still filled in below, so only the limit depends on this subject.
    hero->gameActivity.reset();
    Row* row = makeRow();
    ASSERT_NE(nullptr, row);
    row->SetUnit(option(2));
    EXPECT_EQ("选项2", text(row, Row::kNameTag));
    // As built: the reason hidden, the button enabled, though function 10 is closed.
    EXPECT_FALSE(shown(row, Row::kReasonTag));
    EXPECT_TRUE(gotoEnabled(row));
}

TEST_F(HelperRows, RowPassesOnlyItsOwnTouches) {
    Row* row = makeRow();
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(Row::kTouchFlags, row->getTouchFlags() & Row::kTouchFlags);
    const unsigned int click = static_cast<unsigned int>(cocos2d::kCCTouchEventClick);
    // The return value is the set of flags the row lets through: a click comes back unchanged, 0x2
    // comes back as 0.
    EXPECT_EQ(click, row->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), click, nullptr));
    EXPECT_EQ(0u, row->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), 0x2u, nullptr));
}

// ---- the go-to ----

struct GotoCase {
    int classify;
    HelperGoto target;
};

// Several classifies share a target: 8, 13, 15, 16, 20 and 23 all lead to the game activities, 1
// and 12 to VIP. A target alone therefore doesn't tell which option was tapped.
const GotoCase kGotoCases[] = {
    {1, Tessarine::HelperGoto_VIP},
    {2, Tessarine::HelperGoto_Gem},
    {3, Tessarine::HelperGoto_GemCompose},
    {4, Tessarine::HelperGoto_Forge},
    {5, Tessarine::HelperGoto_Advance},
    {6, Tessarine::HelperGoto_Original},
    {7, Tessarine::HelperGoto_Skill},
    {8, Tessarine::HelperGoto_GameActivity},
    {9, Tessarine::HelperGoto_StageChoose},
    {10, Tessarine::HelperGoto_Athletics},
    {11, Tessarine::HelperGoto_EveryDayActivity},
    {12, Tessarine::HelperGoto_VIP},
    {13, Tessarine::HelperGoto_GameActivity},
    {14, Tessarine::HelperGoto_TotalLogin},
    {15, Tessarine::HelperGoto_GameActivity},
    {16, Tessarine::HelperGoto_GameActivity},
    {17, Tessarine::HelperGoto_NewbieShop},
    {18, Tessarine::HelperGoto_LotteryDraw},
    {19, Tessarine::HelperGoto_EveryDayActivity},
    {20, Tessarine::HelperGoto_GameActivity},
    {21, Tessarine::HelperGoto_BuyStamina},
    {22, Tessarine::HelperGoto_EveryDayActivity},
    {23, Tessarine::HelperGoto_GameActivity},
};

TEST_F(HelperRows, GotoReachesTheOpenerOfItsClassify) {
    for (const GotoCase& c : kGotoCases) {
        SCOPED_TRACE(c.classify);
        Row* row = makeRow();
        ASSERT_NE(nullptr, row);
        row->SetUnit(optionOf(c.classify));
        // The record is shared by all rounds and must be emptied, or the count of one below would
        // fail from the second round on.
        Opened().clear();
        // Calling the callback directly passes by the button, so a row whose level limit is still
        // closed reaches its target too.
        row->btnGotoCallback(nullptr);
        ASSERT_EQ(1u, Opened().size());
        EXPECT_EQ(mainLayer, Opened()[0].first);
        EXPECT_EQ(c.target, Opened()[0].second);
    }
}

TEST_F(HelperRows, GotoOpensNothingWithoutATargetOrAnOption) {
    Row* row = makeRow();
    ASSERT_NE(nullptr, row);
    // No option has been set yet, so the callback must cope with a null one.
    row->btnGotoCallback(nullptr);
    for (int classify : {0, 24}) {
        row->SetUnit(optionOf(classify));
        row->btnGotoCallback(nullptr);
    }
    EXPECT_TRUE(Opened().empty());
}

TEST_F(HelperRows, GotoThroughTheRealOpenerPushesTheTargetScreen) {
    // Null takes out the recording opener and brings back the real one, so the request really
    // opens a screen.
    Row::SetGotoOpener(nullptr);
    Row* row = makeRow();
    ASSERT_NE(nullptr, row);
    row->SetUnit(option(18));
    row->btnGotoCallback(nullptr);
    frame(0.0f);
    Tessarine::CLotteryDrawLayer* lottery = mainLayer->getLotteryDrawLayer();
    ASSERT_NE(nullptr, lottery);
    // Being visible is the real evidence here; a getter that returns a layer doesn't by itself
    // show that it was opened.
    EXPECT_TRUE(lottery->isVisible());
}

// ---- the screen ----

class HelperScreen : public HelperFixture {};

TEST_F(HelperScreen, OpenedOnATabShowsThatTopicWithItsTabActive) {
    ASSERT_NE(nullptr, open(3));
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(3u, screen->getChoose());
    // Topics count from 1 and tabs from 0, so topic 3 is tab 2.
    EXPECT_EQ(2, activeTab());
    // The rows follow the topic's own order, not the option ids: 21 comes before 17.
    EXPECT_EQ((Rows{{0, "选项21"}, {1, "选项17"}}), rows());
    // Always there: the stamina prompt's row is enabled; the newbie shop's rule is closed.
    EXPECT_TRUE(gotoEnabled(rowAt(0)));
    EXPECT_FALSE(gotoEnabled(rowAt(1)));
    EXPECT_EQ("130级开放", text(rowAt(1), Row::kReasonTag));
}

TEST_F(HelperScreen, TabsNamedAfterTheTopicsAndTaggedWithTheirIds) {
    ASSERT_NE(nullptr, open(1));
    Tessarine::CTabControlButton* tabs = screen->getTabs();
    ASSERT_NE(nullptr, tabs);
    const char* names[] = {"变强", "赚钱", "升级", "玩法"};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        // The button's tag is the topic id, one more than its index.
        EXPECT_EQ(k, tabs->getBtnTagByIndex(static_cast<unsigned int>(k - 1)));
        Tessarine::CTabBtnUnit* unit = dynamic_cast<Tessarine::CTabBtnUnit*>(tabs->getUnit(k - 1));
        ASSERT_NE(nullptr, unit);
        // Chosen and normal faces carry separate labels, so both must be given the name.
        EXPECT_EQ(names[k - 1], labelText(unit->getChosenFace()));
        EXPECT_EQ(names[k - 1], labelText(unit->getNormalFace()));
    }
}

TEST_F(HelperScreen, UnknownOptionsLeaveGapsInTheRowTags) {
    ASSERT_NE(nullptr, open(1));
    // An option that can't be found gets no row but still uses up its number: tag 1 is missing and
    // the next row keeps 2. Code that looks rows up by tag must allow for such holes.
    EXPECT_EQ((Rows{{0, "选项2"}, {2, "选项9"}}), rows());
    Tessarine::CommonGrid* grid = screen->getGrid();
    ASSERT_NE(nullptr, grid);
    cocos2d::extension::CCScrollView* list = dynamic_cast<cocos2d::extension::CCScrollView*>(
        Tessarine::NodeUtil::getDeepChildByTag(screen, S::kListTag));
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, list->getContainer());
    // The list scrolls over the rows there are.
    EXPECT_EQ(grid->getContentSize().height, list->getContainer()->getContentSize().height);
}

TEST_F(HelperScreen, TabTapsSwitchTheTopic) {
    ASSERT_NE(nullptr, open(1));
    Tessarine::CTabControlButton* tabs = screen->getTabs();
    ASSERT_NE(nullptr, tabs);
    // Index 3 stands for topic 4, and index 1 below for topic 2.
    ASSERT_TRUE(tabs->activateBtn(3, true));
    EXPECT_EQ(4u, screen->getChoose());
    EXPECT_EQ((Rows{{0, "选项10"}}), rows());
    ASSERT_TRUE(tabs->activateBtn(1, true));
    EXPECT_EQ(2u, screen->getChoose());
    ASSERT_NE(nullptr, rowAt(0));
    // Option ids aren't bound to the classify range: this record's id is 50, while classifies with
    // a rule end at 23.
    EXPECT_EQ(50u, rowAt(0)->getOption()->ID);
}

TEST_F(HelperScreen, UnknownTabLeavesTheListEmpty) {
    ASSERT_NE(nullptr, open(1));
    // The list holds topic 1's rows at this point, so the unknown topic must remove them, not just
    // add none. The topics run from 1 to 4; 9 and 0 lie on either side.
    screen->setChoose(9);
    EXPECT_TRUE(rows().empty());
    screen->setChoose(0);
    EXPECT_TRUE(rows().empty());
}

// As the X: hidden alone, the screen would stay on the UI stack with the
// town's HUD put away under it.
TEST_F(HelperScreen, BackKeyClosesTheScreenAsItsXDoes) {
    ASSERT_NE(nullptr, open(1));
    ASSERT_EQ(1u, mainLayer->getUIStack().size());
    screen->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0),
                                 static_cast<unsigned int>(cocos2d::kCCTouchEventKeyBack), nullptr);
    // Released on closing.
    screen = nullptr;
    // The stack is looked at only after a second of frames, which gives the closing time to
    // finish.
    run(1.0f);
    EXPECT_TRUE(mainLayer->getUIStack().empty());
    // Opening again must give a working screen and leave one entry on the stack, not a second
    // beside a stale one.
    S* again = open(1);
    ASSERT_NE(nullptr, again);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(1u, mainLayer->getUIStack().size());
}

TEST_F(HelperScreen, ShowingAgainRebuildsTheRows) {
    ASSERT_NE(nullptr, open(1));
    // Row 0 is option 2, closed until level 110.
    EXPECT_FALSE(gotoEnabled(rowAt(0)));
    screen->setVisible(false);
    run(1.0f);
    EXPECT_FALSE(screen->isVisible());
    // The level changes while the screen is hidden. Showing it must be enough to work out the
    // limits anew, and the row list must come out the same, without doubled rows.
    setLevel(400);
    screen->setVisible(true);
    EXPECT_EQ((Rows{{0, "选项2"}, {2, "选项9"}}), rows());
    EXPECT_TRUE(gotoEnabled(rowAt(0)));
}

TEST_F(HelperScreen, GotoLeavesTheScreenOpen) {
    ASSERT_NE(nullptr, open(3));
    // Topic 3's first row is option 21, which no level closes.
    Row* row = rowAt(0);
    ASSERT_NE(nullptr, row);
    row->btnGotoCallback(nullptr);
    ASSERT_EQ(1u, Opened().size());
    EXPECT_EQ(Tessarine::HelperGoto_BuyStamina, Opened()[0].second);
    // One more frame lets a close put off until then show itself. The same pointer from the main
    // layer afterwards tells that the screen was neither dropped nor replaced.
    frame(0.0f);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen, mainLayer->getHelperLayer());
}

// A layout missing one of the list's parts still builds a screen, says which
// part and shows no rows.
TEST_F(HelperScreen, MissingListPartsAreLogged) {
    const std::string layout = std::string(TESSARINE_BUNDLE_DIR) + "/ui/config/activity/ui_config_helper.xml";
    const std::pair<const char*, const char*> cases[] = {{"t=\"2002\"", "tag[2002]"},
                                                         {"t=\"2000\"", "tag[2000]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The log is shared by both rounds, so it is cleared to keep an earlier message from
        // answering for this one.
        main_layer_test_support::mainLog().clear();
        // Giving the part the tag 7 makes the search for its real tag fail, while the node itself
        // stays in the layout.
        const std::string path = editedLayout(layout, {{c.first, "t=\"7\""}}, "helper_missing.xml");
        S* made = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<S>(path.c_str(), mainLayer);
        ASSERT_NE(nullptr, made);
        built.push_back(made);
        EXPECT_TRUE(main_layer_test_support::mainLogged(c.second));
        EXPECT_EQ(nullptr, made->getGrid());
        // Without a grid there is nothing to fill, yet the choice must still be stored and the
        // call must return normally.
        made->setChoose(1);
        EXPECT_EQ(1u, made->getChoose());
    }
}

}  // namespace helperlayer_test
