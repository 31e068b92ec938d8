// The activity list: the table fetched on entry (kept when the copy is
// unusable), the first-charge rows, pages shown after their list of files,
// names from the downloaded table that would leave the game's folders, and
// downloads that end after the screen is gone.

#include "ui/screens/activity/ActivityListLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/screens/activity/ActivityLevelGift.h"
#include "ui/screens/activity/ActivityListTestSupport.h"

namespace activitylistlayer_test {

using Tessarine::ActivityUnitBtn;
using Tessarine::CActivityListLayer;
using L = Tessarine::CActivityListLayer;

// The same relative path names the request, the served answer and the file in the download folder.
const char* const kTable = "db/csv/activity_list.csv";
const char* const kFestivalList = "ui/config/activity/ui_config_activity_festival_files.txt";
// The captions in row order, which the tests count on when they click by index: 1 is the paged
// activity, 3 the one with a list of files. The first-charge row comes last, so hiding it moves no
// other row.
const std::vector<std::string> kBundleNames = {"等级礼包", "百鬼夜行", "每日签到", "节日庆典", "首充大礼"};

// Builds the activity list screen and plays the server's part. open() leaves the table request
// waiting, so a test can look at the loading state; serve() then answers what is pending, either
// with the given files or as failed. After that the tests press rows with click() and look at the
// current page, the pending names and the log.
class ActivityListTest : public activity_list_test_support::ActivityListFixture {
protected:
    // The screen on the main game layer; it asks for the table at once.
    L* open() {
        screen = build<L>(L::kLayoutPath);
        return screen;
    }
    // The screen with its table answered (by default: not served, so the
    // copy there is stays).
    L* openServed(const Files& served = Files()) {
        if (!open()) return nullptr;
        serve(served);
        return screen;
    }
    ActivityUnitBtn* button(unsigned int index) {
        // Gives null without a screen, without a grid, or for a unit of another class, so callers
        // can test one pointer.
        return screen && screen->getGrid() ? dynamic_cast<ActivityUnitBtn*>(screen->getGrid()->getUnit(index))
                                           : nullptr;
    }
    std::vector<std::string> captions() {
        std::vector<std::string> names;
        // A screen without a grid yields an empty list, not a failure, which lets the tests call
        // this before the table has arrived.
        for (unsigned int i = 0; screen && screen->getGrid() && i < screen->getGrid()->getUnitCount(); ++i) {
            cocos2d::CCNode* item = Tessarine::NodeUtil::getDeepChildByTag(button(i), ActivityUnitBtn::kButtonTag);
            names.push_back(text(item, ActivityUnitBtn::kCaptionTag));
        }
        return names;
    }
    // A press on the button of row index.
    void click(unsigned int index) {
        ActivityUnitBtn* row = button(index);
        // ASSERT only leaves this function, which is why callers wrap click() in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(nullptr, row);
        // The handler is given the inner button, not the row, as it would be when the menu item
        // itself is pressed.
        screen->onActivityUnitClicked(Tessarine::NodeUtil::getDeepChildByTag(row, ActivityUnitBtn::kButtonTag));
    }
    // Rows of the given (kind, layout, list) in place of the table, listed.
    void useRows(const std::vector<Tessarine::ActivityList>& rows) {
        // The screen reads its rows from the global store, so the store has to change before
        // initBtns() builds the buttons again.
        Tessarine::theAtt.activityLists = rows;
        screen->initBtns();
    }
    static Tessarine::ActivityList Row(int kind, const char* name, const char* layout, const char* list = "") {
        Tessarine::ActivityList row;
        row.kind = kind;
        row.name = name;
        row.layoutPath = layout;
        row.listFileName = list;
        return row;
    }
    // Whether a label below root reads text.
    static bool hasLabel(cocos2d::CCNode* root, const std::string& wanted) {
        if (!root) return false;
        // The whole text must match, not a part of it. The search goes depth first and stops at
        // the first hit.
        if (labelText(root) == wanted) return true;
        cocos2d::CCArray* children = root->getChildren();
        // A node that never had a child has no array, hence the check inside the loop condition.
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (hasLabel(dynamic_cast<cocos2d::CCNode*>(children->objectAtIndex(i)), wanted)) return true;
        return false;
    }
    void forgetDownloadedTable() {
        // With an error code the removal does not throw.
        std::error_code ec;
        std::filesystem::remove(Tessarine::DownFileManager::DownloadFolder() + kTable, ec);
        // Deleting the file is not enough: a cached copy could still answer the next read.
        app->uncacheFile(kTable);
    }

    L* screen = nullptr;
};

// Checks both sides of the answer: while the request is pending the loading layer is up and no row
// is listed; afterwards the rows appear and the first one opens its page without a press.
TEST_F(ActivityListTest, EntryFetchesTheTableAndListsItAfterwards) {
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(std::vector<std::string>{kTable}, pending());
    EXPECT_NE(nullptr, screen->getLoading());
    EXPECT_TRUE(captions().empty());

    ASSERT_NO_FATAL_FAILURE(serve());
    EXPECT_EQ(nullptr, screen->getLoading());
    EXPECT_EQ(nullptr, Tessarine::LoadingLayer::s_pLoading);
    EXPECT_EQ(kBundleNames, captions());
    // The first row (the level gifts) is open.
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CActivityLevelGiftLayer*>(screen->getCurrentPage()));
    EXPECT_EQ(screen->getPageHost(), screen->getCurrentPage()->getParent());
}

// A download is taken whole or not at all: in the short row case the first row is good, yet the
// second has two fields where five are needed, and all the bundle rows stay. The first line is
// skipped as a heading whatever it says, as "h" shows. Page names are not judged at this point, so
// x.xml is still listed.
TEST_F(ActivityListTest, DownloadedTableReplacesTheRowsOnlyWhenWholeAndWithData) {
    const char* header = "类型,名称,图标,页面,文件列表\n";
    const struct {
        const char* what;
        const char* served;  // null: the request fails
        std::vector<std::string> names;
    } cases[] = {
        {"fresh copy", "h\n2,公告,,ui/config/activity/ui_config_activity_notice.xml,\n3,礼包,,x.xml,\n",
         {"公告", "礼包"}},
        {"header only", header, kBundleNames},
        {"short row", "h\n2,公告,,ui/config/activity/ui_config_activity_notice.xml,\n3,礼包\n", kBundleNames},
        {"empty file", "", kBundleNames},
        {"request failed", nullptr, kBundleNames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forgetDownloadedTable();
        // Both the file and the rows are reset, or the fresh copy of the first case would show up
        // in those after it.
        Tessarine::theAtt.activityLists = startUpRows;
        Files served;
        // A null leaves the file out of the answers, so the request fails; an empty string is
        // served as an empty file. They are separate cases.
        if (c.served) served[kTable] = c.served;
        ASSERT_NE(nullptr, openServed(served));
        EXPECT_EQ(c.names, captions());
        screen->removeFromParentAndCleanup(true);
        // The screen was just removed, so its pointer must leave the list of built nodes as well.
        built.pop_back();
        screen = nullptr;
    }
}

// A single unit charged is enough to hide the row: 0 gives five rows, 1 and 5000 give four.
TEST_F(ActivityListTest, FirstChargeRowsOnlyWhileNothingWasCharged) {
    const struct {
        unsigned int charged;
        bool listed;
    } cases[] = {{0, true}, {1, false}, {5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charged);
        hero->ModifySingleValue(Tessarine::SVC_TotalGold, c.charged, false, false);
        // The screen is opened once, with the first value already set; later cases only rebuild
        // the buttons, so the amount is read anew by initBtns().
        if (!screen) ASSERT_NE(nullptr, openServed());
        screen->initBtns();
        const std::vector<std::string> names = captions();
        EXPECT_EQ(c.listed, std::find(names.begin(), names.end(), "首充大礼") != names.end());
        EXPECT_EQ(c.listed ? 5u : 4u, names.size());
    }
}

// Opening row 3 takes two rounds of downloads: first the list, then each file the list names. The
// old page stays in place through both, and the new one appears only when the last request has
// ended.
TEST_F(ActivityListTest, PageWithAFileListWaitsForTheListAndItsFiles) {
    ASSERT_NE(nullptr, openServed());
    cocos2d::CCNode* giftPage = screen->getCurrentPage();
    ASSERT_NE(nullptr, giftPage);

    // 节日庆典 names a list: nothing changes until it and its files are there.
    ASSERT_NO_FATAL_FAILURE(click(3));
    EXPECT_EQ(std::vector<std::string>{kFestivalList}, pending());
    EXPECT_EQ(giftPage, screen->getCurrentPage());
    EXPECT_NE(nullptr, screen->getLoading());
    const std::string list = "ui/config/activity/ui_config_activity_festival.xml\n";
    // The list is answered by hand, by writing its bytes and finishing that single entry, so that
    // the state between the two rounds can be checked before serve() ends the second.
    files().WriteFile(files().entries().begin()->first, 0, list.data(), static_cast<unsigned long>(list.size()));
    files().DownFileFinished(files().entries().begin()->first, true);
    EXPECT_EQ(std::vector<std::string>{"ui/config/activity/ui_config_activity_festival.xml"}, pending());
    EXPECT_EQ(giftPage, screen->getCurrentPage());

    // The layout is not served here, so its request fails and the copy already there is used for
    // the page.
    ASSERT_NO_FATAL_FAILURE(serve());
    EXPECT_EQ(nullptr, screen->getLoading());
    cocos2d::CCNode* festival = screen->getCurrentPage();
    ASSERT_NE(nullptr, festival);
    EXPECT_NE(giftPage, festival);
    EXPECT_TRUE(hasLabel(festival, "节日庆典"));
    EXPECT_EQ(nullptr, dynamic_cast<Tessarine::CActivityLevelGiftLayer*>(festival));

    // A row without a list shows its page at once; kinds 8 and 9 are paged.
    ASSERT_NO_FATAL_FAILURE(click(2));
    EXPECT_TRUE(pending().empty());
    EXPECT_NE(festival, screen->getCurrentPage());
    ASSERT_NO_FATAL_FAILURE(click(1));
    Tessarine::CActivityCommonPageScroll* paged =
        dynamic_cast<Tessarine::CActivityCommonPageScroll*>(screen->getCurrentPage());
    ASSERT_NE(nullptr, paged);
    EXPECT_NE(nullptr, paged->getPageScroll());
    EXPECT_TRUE(pending().empty());
}

// The button that started the download is destroyed by the rebuild. When the files arrive the page
// must not change, but the loading layer must still go away.
TEST_F(ActivityListTest, ButtonsRebuiltWhileAListDownloadsLeaveThePageAlone) {
    ASSERT_NE(nullptr, openServed());
    ASSERT_NO_FATAL_FAILURE(click(3));
    cocos2d::CCNode* before = screen->getCurrentPage();
    screen->initBtns();  // the pressed button is gone
    ASSERT_NO_FATAL_FAILURE(serve());
    EXPECT_EQ(before, screen->getCurrentPage());
    EXPECT_EQ(nullptr, screen->getLoading());
}

// The first seven cases spoil the page name, the last four the name of the list beside a good
// page. Either one refuses the whole row before anything is requested.
TEST_F(ActivityListTest, NamesThatLeaveTheGameFoldersOpenNothingAndFetchNothing) {
    ASSERT_NE(nullptr, openServed());
    const char* notice = "ui/config/activity/ui_config_activity_notice.xml";
    const struct {
        const char* layout;
        const char* list;
    } cases[] = {
        {"../ui/config/activity/ui_config_activity_notice.xml", ""},
        {"/etc/passwd", ""},
        {"ui\\config\\activity\\ui_config_activity_notice.xml", ""},
        {"ui/config/../../secret.xml", ""},
        {"db/csv/activity_list.csv", ""},  // not a page folder
        {"ui/config/", ""},
        {"", ""},
        {notice, "../list.txt"},
        {notice, "/tmp/list.txt"},
        {notice, "ui/config/a/../../../list.txt"},
        {notice, "ui\\config\\list.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " | " + c.list);
        useRows({Row(2, "公告", notice), Row(3, "坏的", c.layout, c.list)});
        // Opens a good page first, so that the null page after the second click shows it was taken
        // away and not merely never set.
        ASSERT_NO_FATAL_FAILURE(click(0));
        ASSERT_NE(nullptr, screen->getCurrentPage());
        // Cleared after the good click, so the refusal found below can only come from the bad row.
        main_layer_test_support::mainLog().clear();
        ASSERT_NO_FATAL_FAILURE(click(1));
        EXPECT_EQ(nullptr, screen->getCurrentPage());
        EXPECT_TRUE(pending().empty());
        EXPECT_EQ(nullptr, screen->getLoading());
        EXPECT_TRUE(main_layer_test_support::mainLogged("openDescLayer refused"));
    }
}

// A name is accepted when it is relative, not empty and free of backslashes, zero bytes and ".."
// as a whole path part; a..b.xml passes because its dots are inside a name. A page must also lie
// below ui/config/, and the slash counts: ui/configx/a.xml is no page.
TEST(ActivityListNames, SafeNamesAndPages) {
    const struct {
        std::string name;
        bool safe;
        bool page;
    } cases[] = {
        {"ui/config/activity/a.xml", true, true},
        {"ui/config/a..b.xml", true, true},
        {"activity/list.txt", true, false},
        {"ui/configx/a.xml", true, false},
        {"", false, false},
        {"/ui/config/a.xml", false, false},
        {"ui/config/../a.xml", false, false},
        {"..", false, false},
        {"ui/config/..", false, false},
        {"ui\\config\\a.xml", false, false},
        {std::string("ui/config/a.xml\0../x", 20), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing the length keeps the zero byte of the last case: 15 characters, the zero and 4
        // more make 20. Built from a plain C string, the name would end at .xml and look
        // acceptable.
        const kdx_singlebyte::XString name(c.name.data(), static_cast<long>(c.name.size()));
        EXPECT_EQ(c.safe, L::IsSafeRowName(name));
        EXPECT_EQ(c.page, L::IsSafePagePath(name));
    }
}

// The table request is still pending when the screen goes. Its end must neither touch the removed
// screen nor bring the loading layer back, so reaching the end without a crash is part of the
// check.
TEST_F(ActivityListTest, DownloadsEndingAfterTheScreenIsGoneDoNothing) {
    ASSERT_NE(nullptr, open());
    screen->removeFromParentAndCleanup(true);
    // The fixture must not keep a pointer to the removed screen.
    built.clear();
    screen = nullptr;
    frame(0.0f);
    EXPECT_EQ(nullptr, Tessarine::LoadingLayer::s_pLoading);
    ASSERT_NO_FATAL_FAILURE(serve());
}

// Each case renumbers one tag in a copy of the layout, so that the lookup of that part fails. The
// screen must still be created, log the missing tag, and take the table's answer without a grid to
// fill.
TEST_F(ActivityListTest, MissingListPartsAreLoggedAndTheScreenStillBuilds) {
    const struct {
        const char* from;
        const char* to;
        const char* logged;
    } cases[] = {
        {"t=\"30001\"", "t=\"39001\"", "cannot find node by tag[30001]"},
        {"t=\"30003\"", "t=\"39003\"", "cannot find node by tag[30003]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        main_layer_test_support::mainLog().clear();
        const std::string path = editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + L::kLayoutPath,
                                              {{c.from, c.to}}, "activity_list_edited.xml");
        ASSERT_NE(nullptr, build<L>(path.c_str()));
        // The screen member is not set here, so helpers such as click() and captions() cannot be
        // used in this test.
        L* edited = static_cast<L*>(built.back());
        ASSERT_NO_FATAL_FAILURE(serve());
        EXPECT_TRUE(main_layer_test_support::mainLogged(std::string("CActivityListLayer::initAfterCreate faild : ") +
                                                        c.logged));
        EXPECT_EQ(nullptr, edited->getGrid());
        EXPECT_EQ(nullptr, edited->getCurrentPage());
    }
}

class ActivityListRender : public ActivityListTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(ActivityListRender, ListWithTheLevelGiftPage) {
    // Level and award state are set before the screen opens, because the first page is built as
    // soon as the table is answered.
    setLevel(10);
    hero->ModifySingleValue(Tessarine::SVC_LevelAward, 1, false, false);
    ASSERT_NE(nullptr, openServed());
    screen->setVisible(true);
    Tessarine::CActivityLevelGiftLayer* gifts =
        dynamic_cast<Tessarine::CActivityLevelGiftLayer*>(screen->getCurrentPage());
    ASSERT_NE(nullptr, gifts);
    snapView("ActivityListRender", "level_gift_page");
    // What the first picture is for: the level gifts, the first taken and the
    // second due at level 10.
    ASSERT_NE(nullptr, gifts->getGrid());
    ASSERT_GE(gifts->getGrid()->getUnitCount(), 2u);
    EXPECT_EQ(Tessarine::LevelGiftRow::State_Taken,
              dynamic_cast<Tessarine::LevelGiftRow*>(gifts->getGrid()->getUnit(0))->getState());
    EXPECT_EQ(Tessarine::LevelGiftRow::State_Takeable,
              dynamic_cast<Tessarine::LevelGiftRow*>(gifts->getGrid()->getUnit(1))->getState());
    EXPECT_TRUE(gifts->isVisible());
    // The page is swapped only after the first picture and its checks, since gifts is no longer
    // the current page from here on.
    ASSERT_NO_FATAL_FAILURE(click(1));
    snapView("ActivityListRender", "paged_page");
    // The second: the paged activity in place of the gifts.
    Tessarine::CActivityCommonPageScroll* paged =
        dynamic_cast<Tessarine::CActivityCommonPageScroll*>(screen->getCurrentPage());
    ASSERT_NE(nullptr, paged);
    EXPECT_NE(nullptr, paged->getPageScroll());
    EXPECT_TRUE(paged->isVisible());
}

}  // namespace activitylistlayer_test

namespace activitylistlayer_test {

// Covers one button on its own, without the list screen: what setData() stores and shows, and how
// selection changes the caption.
TEST_F(ActivityListTest, ButtonDataIconAndSelectionLook) {
    const struct {
        const char* icon;
        bool iconShown;
    } cases[] = {{"ui/image/function/activity/icon_gift.png", true}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        ActivityUnitBtn* unit = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<ActivityUnitBtn>(
            L::kButtonTemplate, nullptr);
        ASSERT_NE(nullptr, unit);
        // Selected on purpose before the data arrives, so the check below proves that setData()
        // clears the selection.
        unit->onSelect(true);
        unit->setData(Tessarine::ActivityList_LevelGift, "等级礼包", c.icon, "ui/config/a.xml");
        EXPECT_FALSE(unit->isSelected());
        EXPECT_EQ(Tessarine::ActivityList_LevelGift, unit->getKind());
        EXPECT_EQ("ui/config/a.xml", unit->getLayoutPath());
        cocos2d::CCNode* item = Tessarine::NodeUtil::getDeepChildByTag(unit, ActivityUnitBtn::kButtonTag);
        EXPECT_EQ("等级礼包", text(item, ActivityUnitBtn::kCaptionTag));
        // An empty icon name hides the icon, so that a row without a picture shows only its
        // caption.
        EXPECT_EQ(c.iconShown, shown(item, ActivityUnitBtn::kIconTag));

        Tessarine::CTTFLabel* caption =
            Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CTTFLabel>(item, ActivityUnitBtn::kCaptionTag);
        ASSERT_NE(nullptr, caption);
        unit->onSelect(true);
        EXPECT_TRUE(unit->isSelected());
        // The green part of the colour is enough to tell the two looks apart: 246 when selected,
        // 207 when not.
        EXPECT_EQ(246, caption->getColor().g);
        unit->onSelect(false);
        EXPECT_EQ(207, caption->getColor().g);
    }
    ASSERT_TRUE(deliverPictures());
}

}  // namespace activitylistlayer_test
