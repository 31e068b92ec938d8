// The guild list tab and the create-guild dialog built from the sample
// bundle: the paged refresh of the cells, the apply buttons (full refresh
// against apply events), the rank badges, the page requests, the apply and
// cancel requests, and the guild name check with its create request.

#include "ui/screens/guild/GuildListLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "net/NetPacket.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/guild/CGuildLayer.h"
#include "ui/screens/guild/CreateGuildLayer.h"
#include "ui/screens/guild/GuildTestSupport.h"
#include "unit/QMGuild.h"
#include "unit/QMHeroUnit.h"

namespace guildlistlayer_test {

using Tessarine::CGuildLayer;
using Tessarine::CreateGuildLayer;
using Tessarine::GuildListLayer;
using Tessarine::GuildListUnit;
namespace NodeUtil = Tessarine::NodeUtil;

// Builds the list layer alone, outside the guild screen, and reads it back through its cells. The
// helpers turn a cell into plain strings, so one comparison covers text, caption and enabled
// state, and a missing cell or button shows up as a marker string in the failure.
class GuildListTest : public guild_test_support::GuildFixture {
protected:
    void SetUp() override {
        GuildFixture::SetUp();
        list = build<GuildListLayer>(GuildListLayer::kLayoutPath);
        ASSERT_NE(nullptr, list);
        ASSERT_NE(nullptr, list->getScroll());
        list->setVisible(true);
        // Showing the tab sends a request of its own. Those frames are dropped here, so that tests
        // counting frames see just what they caused themselves.
        takeFrames();
    }

    GuildListUnit* cell(unsigned int index) const {
        // Null when the scroll has no unit at this index. A page can exist without cells, so
        // callers past the built pages must expect it.
        return dynamic_cast<GuildListUnit*>(list->getScroll()->getUnit(index));
    }
    unsigned int cellCount() const { return list->getScroll()->getUnitCounts(); }
    // What a cell shows: rank, name, level, master, members, number.
    std::vector<std::string> row(unsigned int index) const {
        GuildListUnit* shownCell = cell(index);
        if (!shownCell) return {"<no cell>"};
        std::vector<std::string> texts;
        // The order of these tags is the order of the strings in every expected row.
        for (const int tag : {GuildListUnit::kRankTag, GuildListUnit::kNameTag, GuildListUnit::kLevelTag,
                              GuildListUnit::kMasterTag, GuildListUnit::kMembersTag, GuildListUnit::kNumberTag})
            texts.push_back(text(shownCell, tag));
        return texts;
    }
    // Takes the node instead of an index, so it also serves cells of a list other than the
    // fixture's own.
    static Tessarine::CMenuTTFLabel* applyButton(cocos2d::CCNode* shownCell) {
        return dynamic_cast<Tessarine::CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(shownCell, GuildListUnit::kApplyTag));
    }
    // The apply button's caption, with "+" when enabled and "-" when not.
    std::string applyState(unsigned int index) const {
        Tessarine::CMenuTTFLabel* button = applyButton(cell(index));
        if (!button) return "<none>";
        return labelText(button->getLabel()) + (button->isEnabled() ? "+" : "-");
    }
    // The badge's texture, or null without a badge.
    cocos2d::CCTexture2D* badge(unsigned int index) const {
        cocos2d::CCSprite* sprite =
            dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(cell(index), GuildListUnit::kBadgeTag));
        return sprite ? sprite->getTexture() : nullptr;
    }
    static cocos2d::CCTexture2D* Picture(const char* path) {
        // The cache returns the same texture object for a path it has already loaded, so comparing
        // pointers is enough to tell which picture a badge wears.
        return cocos2d::CCTextureCache::sharedTextureCache()->addImage(path);
    }
    // The request expected for one page of records. The start is a record index counted from 0,
    // not a page number: with seven records a page, page 2 starts at 14.
    static Tessarine::NetPacket_IntInt ListAsk(int stamp, int start) {
        Tessarine::NetPacket_IntInt packet(Tessarine::QMGuildSubject::c_ListPacket);
        packet.n1 = stamp;
        packet.n2 = start;
        return packet;
    }

    GuildListLayer* list = nullptr;
};

TEST_F(GuildListTest, AFullRefreshFillsTheRecordsOfItsPage) {
    fillGuildList(10);
    // The member limits below follow 10 + 5 per level: level 0 gives 10, level 6 gives 40 and
    // level 9 gives 55. Level 200 stops at 60.
    subject->guildList[1].level = 200;  // beyond the table: its last row
    // A start of 0 fills records 0 to 6 and no more. Cells are still created for all ten, which is
    // why the count and the filled rows differ.
    list->updateList(0);
    ASSERT_EQ(10u, cellCount());
    EXPECT_EQ((std::vector<std::string>{"1", "宗门1", "0级", "掌门1", "1/10", "1000"}), row(0));
    EXPECT_EQ((std::vector<std::string>{"2", "宗门2", "200级", "掌门2", "2/60", "2000"}), row(1));
    EXPECT_EQ((std::vector<std::string>{"7", "宗门7", "6级", "掌门7", "7/40", "7000"}), row(6));
    // Records of the next page have cells, but nothing in them yet.
    EXPECT_EQ(" ", text(cell(7), GuildListUnit::kNameTag));
    // Ten records at seven a page: one full page and one of three.
    EXPECT_EQ(2u, list->getScroll()->getPageCount());

    // The second page starts at record 7 and is cut short by the end of the list, so this call
    // fills 7, 8 and 9.
    list->updateList(7);
    EXPECT_EQ((std::vector<std::string>{"10", "宗门10", "9级", "掌门10", "10/55", "10000"}), row(9));
    EXPECT_EQ("申 请+", applyState(9));
}

TEST_F(GuildListTest, AStartOfNoPageRefillsNothingButTrimsTheCells) {
    fillGuildList(10);
    list->updateList(0);
    ASSERT_EQ(2u, list->getScroll()->getPageCount());
    // None of these starts lies in the list of three: one is negative, two are past its end. The
    // first pass takes the list from ten records to three, and the later ones must leave it at
    // three.
    for (const int start : {-1, 10, 20}) {
        SCOPED_TRACE(start);
        fillGuildList(3);
        // A probe: had the refresh rewritten the first row, this name would show in the cell.
        subject->guildList[0].name = "新名字";
        list->updateList(start);
        EXPECT_EQ(3u, cellCount());
        EXPECT_EQ(1u, list->getScroll()->getPageCount());
        // Still what the earlier refresh wrote.
        EXPECT_EQ("宗门1", text(cell(0), GuildListUnit::kNameTag));
    }
    subject->guildList.clear();
    // Trimming goes down to nothing: an empty list leaves no cell behind, even with a start that
    // refills nothing.
    list->updateList(-1);
    EXPECT_EQ(0u, cellCount());
}

TEST_F(GuildListTest, ApplyButtonsOfAFullRefresh) {
    fillGuildList(4);
    subject->guildList[1].flags = 0x01;  // takes no applications
    // Every bit except the lowest is set, so a test for non-zero flags instead of bit 0x01 would
    // wrongly block this guild.
    subject->guildList[3].flags = 0xFE;  // other bits mean nothing here
    // Pending applications are matched to cells by guild name, here the third cell.
    subject->applications.push_back("宗门3");
    list->updateList(0);
    EXPECT_EQ("申 请+", applyState(0));
    EXPECT_EQ("不可申请-", applyState(1));
    EXPECT_EQ("取消申请+", applyState(2));
    EXPECT_EQ("申 请+", applyState(3));

    // A member of a guild can apply nowhere.
    giveGuild("青云门", 2, Tessarine::GP_Member);
    list->updateList(0);
    EXPECT_EQ("不可申请-", applyState(0));
    // A pending application outranks membership: the button still offers to cancel while the
    // others are blocked.
    EXPECT_EQ("取消申请+", applyState(2));
}

TEST_F(GuildListTest, ApplyEventsSetTheButtonFromTheHerosStateAlone) {
    fillGuildList(3);
    subject->guildList[0].name = "Alpha";
    subject->guildList[0].flags = 0x01;
    // The events below are raised on the subject and have to reach the list inside the whole guild
    // screen, so this test reads that screen's tab and not the fixture's list.
    CGuildLayer* screen = build<CGuildLayer>(CGuildLayer::kLayoutPath);
    ASSERT_NE(nullptr, screen);
    GuildListLayer* tab = screen->getListLayer();
    ASSERT_NE(nullptr, tab);
    tab->updateList(0);
    // Same format as applyState, but read from the tab of this screen.
    auto state = [&](unsigned int index) {
        GuildListUnit* unit = dynamic_cast<GuildListUnit*>(tab->getScroll()->getUnit(index));
        Tessarine::CMenuTTFLabel* button = applyButton(unit);
        return button ? labelText(button->getLabel()) + (button->isEnabled() ? "+" : "-") : "<none>";
    };
    // The starting point: the full refresh did look at the flag and blocked the button. The event
    // below has to overrule that.
    ASSERT_EQ("不可申请-", state(0));

    // Names compare without case; the guild's own flag is not looked at.
    subject->applications.push_back("alpha");
    // The application is recorded before the event is raised, because the button is worked out
    // from the subject's list at that moment. Guild, application and event spell the name in three
    // different ways.
    subject->event(Tessarine::GE_Applied, 0, "ALPHA");
    EXPECT_EQ("取消申请+", state(0));
    EXPECT_EQ("申 请+", state(1));
    subject->applications.clear();
    subject->event(Tessarine::GE_ApplyEnded, 0, "Alpha");
    // The guild's flag is still 0x01, yet the button is enabled: with no application and no guild,
    // the hero's state alone allows applying.
    EXPECT_EQ("申 请+", state(0));

    // An unknown name changes no cell; an empty one every cell.
    giveGuild("青云门", 2, Tessarine::GP_Member);
    // The hero has just joined a guild, so any cell that was recomputed would turn to the blocked
    // caption. The unchanged caption shows that no cell matched.
    subject->event(Tessarine::GE_Applied, 0, "Beta");
    EXPECT_EQ("申 请+", state(0));
    tab->updateApplyBtnState("");
    for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ("不可申请-", state(i)) << i;

    // A list page event refreshes from its start.
    leaveGuild();
    // This takes the full refresh path again, so the flag counts once more and the first cell goes
    // back to blocked although the hero is free to apply.
    subject->event(Tessarine::GE_ListPage, 0, "");
    EXPECT_EQ("不可申请-", state(0));
    EXPECT_EQ("申 请+", state(1));
}

TEST_F(GuildListTest, RankedGuildsWearTheirBadge) {
    fillGuildList(6);
    subject->guildList[4].name = "Omega";
    // The position in this list is the place, counted from 0, and picks the picture. The first
    // name is the third guild, so cell 2 wears rank_0; "omega" matches "Omega" without regard to
    // case and gives cell 4 rank_1. The fourth name has a place but no picture.
    subject->rankingNames = {"宗门3", "omega", "宗门1", "宗门2"};
    list->updateList(0);
    EXPECT_EQ(Picture("ui/image/guild/rank_0.png"), badge(2));
    EXPECT_EQ(Picture("ui/image/guild/rank_1.png"), badge(4));
    EXPECT_EQ(Picture("ui/image/guild/rank_2.png"), badge(0));
    // A place without a picture, and no place at all: no badge, and no
    // line about a missing picture either.
    EXPECT_EQ(nullptr, badge(1));
    EXPECT_EQ(nullptr, badge(3));
    // A lookup of a fourth picture would leave its file name in the log, so the place has to be
    // ruled out before any loading is tried.
    for (const std::string& line : main_layer_test_support::mainLog())
        EXPECT_EQ(std::string::npos, line.find("rank_")) << line;

    // The badge goes when the guild drops out of the ranking.
    subject->rankingNames = {"宗门1"};
    list->updateList(0);
    // The first guild moved from place 2 to place 0, so an existing badge must change its picture,
    // not just stay.
    EXPECT_EQ(Picture("ui/image/guild/rank_0.png"), badge(0));
    EXPECT_EQ(nullptr, badge(2));
    EXPECT_EQ(nullptr, badge(4));
    // A negative place removes the badge at once, without a refresh of the list.
    cell(0)->setHundredWalkRankShow(-1);
    EXPECT_EQ(nullptr, badge(0));
}

TEST_F(GuildListTest, PageChangesAskForTheirRecords) {
    fillGuildList(20);
    list->updateList(0);
    Tessarine::CommonPageScroll* scroll = list->getScroll();
    // The page number times seven gives the start to ask for: 2 x 7 = 14.
    list->onListPageChanged(scroll, 2);
    Tessarine::NetPacket_IntInt third = ListAsk(0, 14);
    EXPECT_EQ(1, sent(third));
    EXPECT_EQ(2, list->getCurPage());
    // The same page again, or a touch-down: nothing.
    list->onListPageChanged(scroll, 2);
    list->onListPageChanged(scroll, -1);
    EXPECT_TRUE(takeFrames().empty());

    // Showing the tab starts again at the first page.
    list->setVisible(false);
    // Showing resets the page to 0 and sends a request again, even though the records of that page
    // are already in the list.
    list->setVisible(true);
    EXPECT_EQ(0, list->getCurPage());
    EXPECT_FALSE(takeFrames().empty());
}

// A server may claim up to 10,000 guilds and send one page of them: every
// page is there (dots, extent), but cells only where a player can see them.
TEST_F(GuildListTest, AClaimedTotalBuildsCellsOnlyOnThePagesShown) {
    fillGuildList(10);
    // Only the first ten records carry data; the rest are default ones, standing for guilds whose
    // page has not arrived.
    subject->guildList.resize(Tessarine::QMGuildSubject::c_MaxListTotal);
    list->updateList(0);
    Tessarine::CommonPageScroll* scroll = list->getScroll();
    // 10000 / 7 is 1428.57, rounded up so that the last records get a page too.
    EXPECT_EQ(1429u, scroll->getPageCount());
    EXPECT_EQ(14u, cellCount()) << "the page shown and the next";
    EXPECT_EQ((std::vector<std::string>{"1", "宗门1", "0级", "掌门1", "1/10", "1000"}), row(0));
    EXPECT_EQ(" ", text(cell(7), GuildListUnit::kNameTag));
    // The first record of the third page: its page is counted, but no cell is built for it.
    EXPECT_EQ(nullptr, cell(14));

    // Paging far: that page and its neighbours get cells before the ask.
    list->onListPageChanged(scroll, 600);
    Tessarine::NetPacket_IntInt ask = ListAsk(0, 4200);
    EXPECT_EQ(1, sent(ask));
    EXPECT_EQ(35u, cellCount());
    EXPECT_EQ(" ", text(cell(4199), GuildListUnit::kNameTag));
    // The last record of the following page. Record 2100, halfway between the start and here,
    // stays without a cell, so jumping does not build the pages skipped over.
    EXPECT_NE(nullptr, cell(4213));
    EXPECT_EQ(nullptr, cell(2100));
    // Stands in for the server's answer: the record is changed first, then the list is refreshed
    // from its start.
    subject->guildList[4200].name = "远方";
    subject->applications.push_back("远方");
    list->updateList(4200);
    EXPECT_EQ("远方", text(cell(4200), GuildListUnit::kNameTag));
    // The rank shown is the record index plus one, not the position on the page.
    EXPECT_EQ("4201", text(cell(4200), GuildListUnit::kRankTag));
    subject->applications.clear();
    // Finding a cell by name has to work across the gap of records that have no cells.
    list->updateApplyBtnState("远方");
    EXPECT_EQ("申 请+", applyState(4200));

    // The list shrinks: pages and cells past it go.
    subject->guildList.resize(12);
    list->updateList(-1);
    EXPECT_EQ(2u, scroll->getPageCount());
    EXPECT_EQ(12u, cellCount());
    // Trimming leaves the cells that remain as they were, text included.
    EXPECT_EQ("宗门1", text(cell(0), GuildListUnit::kNameTag));
}

TEST_F(GuildListTest, TheApplyButtonAppliesOrCancels) {
    fillGuildList(2);
    list->updateList(0);
    // The sender is not needed: the cell knows its own guild.
    cell(1)->btnApplyCallback(nullptr);
    std::vector<std::vector<unsigned char>> frames = takeFrames();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(StringFrame(Tessarine::QMGuildSubject::c_ApplyPacket, "宗门2"), frames[0]);

    subject->applications.push_back("宗门2");
    // No refresh comes between the two presses. The choice between applying and cancelling is made
    // from the subject's applications when the button is pressed, not from the caption shown.
    cell(1)->btnApplyCallback(nullptr);
    frames = takeFrames();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(StringFrame(Tessarine::QMGuildSubject::c_CancelApplyPacket, "宗门2"), frames[0]);
    // Bound by the layout.
    EXPECT_NE(nullptr, cell(0)->getMenuSelectorFunc("btnApply"));
    // The handler belongs to the cell and not to the list, so each press acts on the guild of its
    // own cell.
    EXPECT_EQ(nullptr, list->getMenuSelectorFunc("btnApply"));
}

TEST_F(GuildListTest, TheCreateButtonOpensTheDialogAndShowingTheTabHidesIt) {
    // The dialog is not part of building the tab; the first press of the button creates it.
    EXPECT_EQ(nullptr, list->getCreateLayer());
    // Looked up by the name the layout uses, so the test covers the binding as well as the
    // handler.
    const cocos2d::SEL_MenuHandler create = list->getMenuSelectorFunc("btnCreate");
    ASSERT_NE(nullptr, create);
    GuildListLayer* tab = list;
    (tab->*create)(nullptr);
    CreateGuildLayer* dialog = list->getCreateLayer();
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(dialog->isVisible());
    // The price in gold. The creating tests stay around it: 600 is enough, 499 is not.
    EXPECT_EQ("500", text(dialog, 1));
    // The tab is already visible here; the call alone is enough to hide the dialog.
    list->setVisible(true);
    EXPECT_FALSE(dialog->isVisible());
    (tab->*create)(nullptr);
    // The second press shows the dialog that was built before, so pointers to it stay valid across
    // hiding.
    EXPECT_EQ(dialog, list->getCreateLayer());
    EXPECT_TRUE(dialog->isVisible());
    dialog->keyBackClicked();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(GuildListTest, MissingScrollIsLoggedAndNothingIsListed) {
    // Changes the scroll's tag in a copy of the layout, so the lookup by 26202 finds nothing while
    // the rest of the layout still loads.
    const std::string path = editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + GuildListLayer::kLayoutPath,
                                          {{"t=\"26202\"", "t=\"26299\""}}, "guild_list_no_scroll.xml");
    GuildListLayer* bare = build<GuildListLayer>(path);
    // A missing scroll does not fail the build: the layer exists, and every later call has to cope
    // with having no scroll.
    ASSERT_NE(nullptr, bare);
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "GuildListLayer::initAfterCreate faild : cannot find node by tag[26202]"));
    fillGuildList(3);
    bare->updateList(0);
    bare->updateApplyBtnState("");
    // Neither a null sender nor a null scroll may be touched here.
    bare->onListPageChanged(nullptr, 1);
    EXPECT_EQ(nullptr, bare->getScroll());
}

// ---- the guild name ----

TEST(CreateGuildNameTest, TrimmingTakesBlanksOffBothEndsOnly) {
    const struct {
        const char* typed;
        const char* trimmed;
    } cases[] = {
        {"  青云门 ", "青云门"},
        {"\t\r\n青云门\n", "青云门"},
        {"青 云", "青 云"},
        {" \t\r\n ", ""},
        {"", ""},
    };
    // The blank inside a name is kept on purpose of the next step: CheckGuildName then refuses it
    // as a character, instead of the name being changed silently.
    for (const auto& c : cases) EXPECT_EQ(c.trimmed, std::string(CreateGuildLayer::TrimName(c.typed).c_str()));
}

TEST(CreateGuildNameTest, TheChecksInTheirOrder) {
    // The check takes its word list as an argument, so these two words are the only forbidden ones
    // in this test.
    const std::vector<kdx_singlebyte::XString> words = {"外挂", "GM"};
    // The flag tells whether the field holds typed content. When it is false, the text is taken as
    // the placeholder and the name counts as empty, whatever the string says.
    const struct {
        std::string name;
        bool hasContent;
        CreateGuildLayer::NameCheck expected;
    } cases[] = {
        {"青云门", true, CreateGuildLayer::kNameAccepted},
        {"Sky2", true, CreateGuildLayer::kNameAccepted},
        {"", true, CreateGuildLayer::kNameEmpty},
        {"请输入宗门名称", false, CreateGuildLayer::kNameEmpty},
        {"青 云", true, CreateGuildLayer::kNameInvalidChar},
        {"外挂宗", true, CreateGuildLayer::kNameForbiddenWord},
        {"GM之家", true, CreateGuildLayer::kNameForbiddenWord},
        // The character check comes first.
        {"外挂 宗", true, CreateGuildLayer::kNameInvalidChar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, CreateGuildLayer::CheckGuildName(c.name.c_str(), c.hasContent, words));
    }
    // Every one of the thirty characters is refused, wherever it stands.
    const std::string refused = " \t\r\n`~!@#$%^&*()=+|\\;:'\"<>,.?/";
    // Guards the table itself: a slip in the escapes would change the count, and a character would
    // go untested.
    ASSERT_EQ(30u, refused.size());
    for (const char c : refused) {
        SCOPED_TRACE(static_cast<int>(c));
        // For "!" these are "!青云", "青!云" and "青云!". Blanks at the ends are refused too, so a name
        // has to be trimmed before it is checked.
        for (const std::string& name : {std::string(1, c) + "青云", "青" + std::string(1, c) + "云",
                                        "青云" + std::string(1, c)})
            EXPECT_EQ(CreateGuildLayer::kNameInvalidChar, CreateGuildLayer::CheckGuildName(name.c_str(), true, words));
    }
    // Other printable characters pass.
    for (const char* name : {"青-云", "青_云", "[青云]", "{青云}"})
        EXPECT_EQ(CreateGuildLayer::kNameAccepted, CreateGuildLayer::CheckGuildName(name, true, words)) << name;
}

// The thirty refused characters begin with space, tab, carriage return and line feed. Those four
// would not be readable in a message, which leaves 26 to list.
TEST(CreateGuildNameTest, TheRefusalListsTheLast26Characters) {
    EXPECT_EQ("帮派名称不能包含下列字符\n`~!@#$%^&*()=+|\\;:'\"<>,.?/",
              std::string(CreateGuildLayer::NameCheckMessage(CreateGuildLayer::kNameInvalidChar).c_str()));
    EXPECT_EQ("请输入宗门名称", std::string(CreateGuildLayer::NameCheckMessage(CreateGuildLayer::kNameEmpty).c_str()));
    EXPECT_EQ("帮派名称包含禁忌用词，请另外起名",
              std::string(CreateGuildLayer::NameCheckMessage(CreateGuildLayer::kNameForbiddenWord).c_str()));
    // An accepted name has no message, so an empty string means there is nothing to show.
    EXPECT_EQ("", std::string(CreateGuildLayer::NameCheckMessage(CreateGuildLayer::kNameAccepted).c_str()));
}

// ---- creating ----

class CreateGuildTest : public guild_test_support::GuildFixture {
protected:
    void SetUp() override {
        GuildFixture::SetUp();
        dialog = build<CreateGuildLayer>(CreateGuildLayer::kLayoutPath);
        ASSERT_NE(nullptr, dialog);
        field = dynamic_cast<Tessarine::CTextField*>(NodeUtil::getDeepChildByTag(dialog, CreateGuildLayer::kNameTag));
        ASSERT_NE(nullptr, field);
        dialog->setVisible(true);
        // Drops a toast left over from building and showing the dialog, so that the first one read
        // belongs to the test.
        test_support::TakeToast();
    }
    void type(const char* name) { field->setString(name); }
    // Presses the button through the handler bound by the layout, so trimming, checking, sending
    // and closing all run as they do for a player.
    void confirm() {
        const cocos2d::SEL_MenuHandler handler = dialog->getMenuSelectorFunc("Confirm");
        ASSERT_NE(nullptr, handler);
        CreateGuildLayer* shownDialog = dialog;
        (shownDialog->*handler)(nullptr);
    }
    std::string boxText() {
        // Gives a marker string without a box, so a test can also demand that none is shown.
        Tessarine::MessageLayer* shownBox = box();
        return shownBox ? text(shownBox, Tessarine::MessageLayer::kTagContent) : "<no box>";
    }
    void giveGold(int amount) {
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, amount, false, false, false, false);
    }

    CreateGuildLayer* dialog = nullptr;
    Tessarine::CTextField* field = nullptr;
};

TEST_F(CreateGuildTest, ATrimmedGoodNameIsSentAndTheDialogCloses) {
    // More than the price, so gold cannot be the reason for a refusal. The same holds for the
    // refused names below.
    giveGold(600);
    type("  青云门\t");
    confirm();
    const std::vector<std::vector<unsigned char>> frames = takeFrames();
    ASSERT_EQ(1u, frames.size());
    // The frame holds the trimmed name: the two leading spaces and the tab are gone before it is
    // sent.
    EXPECT_EQ(StringFrame(Tessarine::QMGuildSubject::c_CreatePacket, "青云门"), frames[0]);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(CreateGuildTest, RefusedNamesAskNothing) {
    giveGold(600);
    // Each row expects either a toast or a box, and null means that the other one must not appear.
    // An empty name gets the toast, also when it is empty only after trimming; bad characters and
    // forbidden words get the box.
    const struct {
        const char* typed;
        const char* toast;
        const char* box;
    } cases[] = {
        {"", "请输入宗门名称", nullptr},
        {" \r\n", "请输入宗门名称", nullptr},
        {"青 云", nullptr, "帮派名称不能包含下列字符\n`~!@#$%^&*()=+|\\;:'\"<>,.?/"},
        {"青云!", nullptr, "帮派名称不能包含下列字符\n`~!@#$%^&*()=+|\\;:'\"<>,.?/"},
        {"代练堂", nullptr, "帮派名称包含禁忌用词，请另外起名"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(c.typed);
        confirm();
        EXPECT_TRUE(takeFrames().empty());
        EXPECT_EQ(c.toast ? c.toast : "", test_support::TakeToast());
        EXPECT_EQ(c.box ? c.box : "<no box>", boxText());
        // The box has to go before the next row, or that row would read the text of this one.
        if (Tessarine::MessageLayer* shownBox = box()) shownBox->removeFromParentAndCleanup(true);
        // The dialog stays open after a refusal, so the name can be corrected.
        EXPECT_TRUE(dialog->isVisible());
    }
    // The placeholder alone is no name.
    type("请输入宗门名称");
    confirm();
    EXPECT_EQ("请输入宗门名称", test_support::TakeToast());
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(CreateGuildTest, TheSubjectRefusesShortGoldAndAHeroInAGuild) {
    // One short of the price. The name itself passes the dialog's checks, so the refusal comes
    // from the step after them.
    giveGold(499);
    type("青云门");
    confirm();
    EXPECT_TRUE(takeFrames().empty());
    // Just the part about missing gold is compared, since the box may say more than that.
    EXPECT_NE(std::string::npos, boxText().find("元宝不足"));
    EXPECT_TRUE(dialog->isVisible());
    if (Tessarine::MessageLayer* shownBox = box()) shownBox->removeFromParentAndCleanup(true);

    // Makes 500 with the 499 from before, the exact price, so that membership is what stands in
    // the way now.
    giveGold(1);
    giveGuild("落霞宗", 1, Tessarine::GP_Member);
    // The name is not typed again: the refused attempt left it in the field.
    confirm();
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ("退出当前所在宗门才能建立新的宗门", test_support::TakeToast());
    EXPECT_TRUE(dialog->isVisible());
}

// ---- pictures ----

class GuildListRender : public guild_test_support::GuildFixture {
protected:
    // Switches the fixture to drawing into an offscreen target, which reading pixels back depends
    // on.
    bool offscreen() const override { return true; }
};

TEST_F(GuildListRender, TwoPagesOfGuildsAndTheCreateDialog) {
    // Eleven guilds fill one page and put four on the second. The settings below put all three
    // button states and all three badges on the first page.
    fillGuildList(11);
    subject->guildList[2].flags = 0x01;
    subject->applications.push_back("宗门4");
    subject->rankingNames = {"宗门1", "宗门2", "宗门3"};
    CGuildLayer* screen = build<CGuildLayer>(CGuildLayer::kLayoutPath);
    ASSERT_NE(nullptr, screen);
    // The screen is pushed under the main layer before it is shown, so it is drawn as part of the
    // whole scene.
    mainLayer->pushUI(screen, 0, true);
    screen->setVisible(true);
    GuildListLayer* tab = screen->getListLayer();
    ASSERT_NE(nullptr, tab);
    tab->updateList(0);
    ASSERT_EQ(2u, tab->getScroll()->getPageCount());
    ASSERT_TRUE(deliverPictures());
    // Ten steps of 1/30 second let a third of a second pass. Pictures first asked for in that time
    // are delivered afterwards, and two more frames draw them before the pixels are read.
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    // The picture is saved but not compared here; the test checks that drawing, reading and saving
    // succeed.
    EXPECT_TRUE(renderer.saveScreenshot("GuildListRender", "list_page1"));

    tab->btnCreateGuildCallback(nullptr);
    ASSERT_NE(nullptr, tab->getCreateLayer());
    renderer.runFrames(10, 1.0f / 30);
    // The dialog is built by the call above, so its own pictures have to be delivered before the
    // second shot.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("GuildListRender", "create_dialog"));
}

}  // namespace guildlistlayer_test
