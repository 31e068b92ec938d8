// The guild info tab built from the sample bundle on a main game layer: the
// guild's labels and the buttons each position sees, the member rows, the
// experience bar, the social strip over a tapped row, the member edit dialog
// with its rights and confirmations, leaving, dismissing and the
// announcement editor.

#include "ui/screens/guild/GuildInfoLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCProgressTimer.h"
#include "net/NetPacket.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/guild/CGuildLayer.h"
#include "ui/screens/guild/EditAnnouncementLayer.h"
#include "ui/screens/guild/GuildMemberEdit.h"
#include "ui/screens/guild/GuildSocietyBtnsLayer.h"
#include "ui/screens/guild/GuildTestSupport.h"
#include "unit/QMGuild.h"

namespace guildinfolayer_test {

using guild_test_support::MemberSpec;
using Tessarine::EditAnnouncementLayer;
using Tessarine::GuildInfoLayer;
using Tessarine::GuildMemberEdit;
using Tessarine::GuildMemberUnit;
using Tessarine::GuildSocietyBtnsLayer;
using Tessarine::MessageLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// Checks the info tab from both sides: what it shows of the guild model, and which packets its
// buttons send. openInGuild sets up the model, builds and shows the tab and drops the frames this
// sent, so later counts see only the test's own action. The helpers then tap rows, reach the edit
// dialog through the strip and answer message boxes; they use the shared info and guild pointers,
// which must be set first. Derived fixtures run tables of positions, rights, questions and texts,
// and a last one takes screenshots. The members listed here are openInGuild's default.
const std::vector<MemberSpec> kOthers = {
    {"Ann", Tessarine::GP_Elder, 2000},
    {"Bob", Tessarine::GP_Member, 3000},
    {"Cid", Tessarine::GP_Member, 4000},
};

class GuildInfoTest : public guild_test_support::GuildFixture {
protected:
    void TearDown() override {
        // Message boxes hang on the running scene, not on the tab, so they are taken off while the
        // director is still there, before the base fixture goes.
        removeBoxes();
        test_support::TakeToast();
        GuildFixture::TearDown();
    }

    // Builds the tab without showing it. Tests that prepare their own guild call this after
    // giveGuild; openInGuild adds the showing.
    GuildInfoLayer* open() {
        info = build<GuildInfoLayer>(GuildInfoLayer::kLayoutPath);
        return info;
    }
    // The hero in a guild of level 3 with Ann (elder), Bob and Cid, the tab open.
    GuildInfoLayer* openInGuild(int heroPosition, const std::vector<MemberSpec>& others = kOthers) {
        guild = giveGuild("青云宗", 3, heroPosition, others);
        // Null goes back to the caller's ASSERT_NE; the calls below need a built tab.
        if (!open()) return nullptr;
        info->setVisible(true);
        // Drops what building and showing sent, so that a test counts only its own packets.
        takeFrames();
        return info;
    }

    GuildMemberUnit* row(unsigned int index) {
        return dynamic_cast<GuildMemberUnit*>(info->getList()->getUnit(index));
    }
    // Finds a row by the name it holds itself, not by its place in the model. Null when no row has
    // the name; tap passes that on, so the name must be among the rows.
    GuildMemberUnit* rowOf(const char* name) {
        for (unsigned int i = 0; i < info->getList()->getUnitCounts(); ++i)
            if (row(i) && row(i)->getName() == name) return row(i);
        return nullptr;
    }
    // Calls the tab's handler for a clicked row directly, so no touch position is involved.
    void tap(cocos2d::CCNode* cell) { info->onListUnitClicked(cell); }
    cocos2d::CCNode* stripLayer() {
        return NodeUtil::getDeepChildByTag(info, GuildInfoLayer::kStripLayerTag);
    }
    // Both conditions count: closing takes the strip from its parent, while opening the edit
    // dialog makes it invisible.
    bool stripOpen() {
        GuildSocietyBtnsLayer* strip = info->getStrip();
        return strip && strip->getParent() == stripLayer() && strip->isVisible();
    }
    // Points into guild->members, so the result must not be kept across an erase, a pop_back or a
    // clear. Null when nobody has the name.
    Tessarine::QMGuildMemberInfo* member(const char* name) {
        for (Tessarine::QMGuildMemberInfo& record : guild->members)
            if (record.name == name) return &record;
        return nullptr;
    }
    // The member edit dialog opened on a member through the strip's manage button.
    GuildMemberEdit* manage(const char* name) {
        // The tap gives the strip its member. Before a first tap the manage button opens nothing.
        tap(rowOf(name));
        info->getStrip()->btnExpelCallback(nullptr);
        return info->getMemberEdit();
    }
    // Also false when the tag is missing or belongs to something other than a menu item.
    static bool enabled(cocos2d::CCNode* root, int tag) {
        cocos2d::CCMenuItem* button =
            dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(root, tag));
        return button && button->isEnabled();
    }
    cocos2d::CCProgressTimer* bar() {
        return dynamic_cast<cocos2d::CCProgressTimer*>(
            NodeUtil::getDeepChildByTag(info, GuildInfoLayer::kExpBarTag));
    }
    // Gives a marker text when no box is open, so that a comparison with the expected question
    // fails readably instead of crashing.
    std::string boxText() {
        MessageLayer* shown = box();
        return shown ? labelText(shown->findPart(MessageLayer::kTagContent)) : "<no box>";
    }
    // Closes the open box with the given result, as a press on one of its buttons would. Its
    // ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void answer(unsigned int button) {
        MessageLayer* shown = box();
        ASSERT_NE(nullptr, shown);
        shown->onCloseMessageBox(button);
        // A frame of no length runs what the answer left for the next update without moving
        // animations on.
        frame(0.0f);
    }
    void removeBoxes() {
        // Without a director or a running scene there is nothing to clean up, and the loop below
        // ends at once.
        cocos2d::CCScene* running = director ? director->getRunningScene() : nullptr;
        // Loops because several boxes can carry the same tag and getChildByTag returns one at a
        // time.
        while (cocos2d::CCNode* shown = running ? running->getChildByTag(MessageLayer::kBoxTag) : nullptr)
            shown->removeFromParentAndCleanup(true);
    }
    static Tessarine::NetPacket_String Named(unsigned short id, const char* name) {
        Tessarine::NetPacket_String packet(id);
        packet.str1 = name;
        return packet;
    }
    // Promotion and demotion share this packet: n1 is the position to give, str1 the member who
    // gets it.
    static Tessarine::NetPacket_IntString Position(int position, const char* name) {
        Tessarine::NetPacket_IntString packet(Tessarine::QMGuild::c_PositionPacket);
        packet.n1 = position;
        packet.str1 = name;
        return packet;
    }

    // Set by open() or by the test itself when it builds the tab from another layout or takes it
    // from the guild screen.
    GuildInfoLayer* info = nullptr;
    stl::shared_ptr<Tessarine::QMGuild> guild;
};

TEST_F(GuildInfoTest, BuildsItsRowsInModelOrderWithTheStripHidden) {
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master));
    ASSERT_NE(nullptr, info->getList());
    ASSERT_EQ(4u, info->getList()->getUnitCounts());
    // The hero's record comes first in the model, before the others in the order given. Later
    // tests erase members by index on that basis.
    const char* names[] = {"Hero", "Ann", "Bob", "Cid"};
    for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(names[i], std::string(row(i)->getName().c_str())) << i;
    ASSERT_NE(nullptr, info->getStrip());
    // The strip is made with the tab but attached only when a row is tapped. The edit dialog and
    // the announcement editor are not made until they are first opened.
    EXPECT_EQ(nullptr, info->getStrip()->getParent());
    EXPECT_FALSE(info->getStrip()->isVisible());
    EXPECT_EQ(nullptr, info->getMemberEdit());
    EXPECT_EQ(nullptr, info->getAnnouncementLayer());
    for (const char* name : {"btnLeave", "btnDismiss", "btnAnnouncement"})
        EXPECT_NE(nullptr, info->getMenuSelectorFunc(name)) << name;
    EXPECT_EQ(nullptr, info->getMenuSelectorFunc("btnClose"));
}

TEST_F(GuildInfoTest, AMissingListIsLoggedAndTheTabStillBuilds) {
    // This copy of the layout has the list's tag 26102 changed to 26199, so the tab's search for
    // it fails.
    const std::string path =
        editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + GuildInfoLayer::kLayoutPath,
                     {{"t=\"26102\"", "t=\"26199\""}}, "guild_info_no_list.xml");
    guild = giveGuild("青云宗", 3, Tessarine::GP_Master, kOthers);
    info = build<GuildInfoLayer>(path);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(nullptr, info->getList());
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "GuildInfoLayer::initAfterCreate faild : cannot find node by tag[26102]"));
    // Both kinds of update, the whole list and a single name, have to return quietly without a
    // list.
    info->updateList(kdx_singlebyte::XString());
    info->updateList("Ann");
}

TEST_F(GuildInfoTest, ShowsTheGuildAndTheLazyMastersAnnouncement) {
    // Ann is the master here, so the master label cannot be right by showing the hero's own name.
    guild = giveGuild("青云宗", 3, Tessarine::GP_Member, {{"Ann", Tessarine::GP_Master, 2000}});
    guild->Rank = 7;
    // Level 3 needs 100 * (3 + 1) = 400 in the test table, so 100 shows as 25.00%.
    guild->Exp = 100;
    ASSERT_NE(nullptr, open());
    info->setVisible(true);
    EXPECT_EQ("青云宗", text(info, GuildInfoLayer::kGuildNameTag));
    EXPECT_EQ("Ann", text(info, GuildInfoLayer::kMasterNameTag));
    EXPECT_EQ("3", text(info, GuildInfoLayer::kLevelTag));
    EXPECT_EQ("7", text(info, GuildInfoLayer::kRankTag));
    EXPECT_EQ("2/" + std::to_string(MaxMembersOfLevel(3)), text(info, GuildInfoLayer::kMembersTag));
    EXPECT_EQ("你家宗主很懒，什么公告都没发布", text(info, GuildInfoLayer::kAnnouncementTag));
    EXPECT_EQ("25.00%", text(info, GuildInfoLayer::kExpTextTag));

    info->updateAmmouncement("明日攻城");
    EXPECT_EQ("明日攻城", text(info, GuildInfoLayer::kAnnouncementTag));
    // An empty text brings back the stock line instead of leaving the label blank.
    info->updateAmmouncement("");
    EXPECT_EQ("你家宗主很懒，什么公告都没发布", text(info, GuildInfoLayer::kAnnouncementTag));
    leaveGuild();
    // The count is shown as passed, without a look at the model; the limit is 0 because there is
    // no guild and so no level.
    info->updateMemberCount(5);
    EXPECT_EQ("5/0", text(info, GuildInfoLayer::kMembersTag));
}

// The buttons one position sees. The first three flags are buttons of the tab, manage is the
// strip's button at index 3.
struct ButtonCase {
    const char* name;
    int position;
    bool dismiss;
    bool leave;
    bool announce;
    bool manage;
};

// The elder edits the announcement and manages members, as the model allows.
const ButtonCase kButtonCases[] = {
    {"master", Tessarine::GP_Master, true, false, true, true},
    {"elder", Tessarine::GP_Elder, false, true, true, true},
    {"member", Tessarine::GP_Member, false, true, false, false},
};

class GuildInfoButtonTest : public GuildInfoTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(GuildInfoButtonTest, EachPositionSeesItsButtonsWhicheverRefreshRanLast) {
    const ButtonCase& c = GetParam();
    std::vector<MemberSpec> others = {{"Bob", Tessarine::GP_Member, 1}};
    // The guild needs a master, so Ann takes the place when the hero does not.
    if (c.position != Tessarine::GP_Master) others.push_back({"Ann", Tessarine::GP_Master, 1});
    ASSERT_NE(nullptr, openInGuild(c.position, others));
    // Two refreshes touch these buttons. The first pass checks the state after the tab was shown,
    // then rebuilds the list, and the second pass expects the same buttons after that.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "after updateInfo" : "after a list rebuild");
        EXPECT_EQ(c.dismiss, shown(info, GuildInfoLayer::kDismissTag));
        EXPECT_EQ(c.leave, shown(info, GuildInfoLayer::kLeaveTag));
        EXPECT_EQ(c.announce, shown(info, GuildInfoLayer::kAnnounceButtonTag));
        EXPECT_EQ(c.manage, info->getStrip()->getButton(3)->isVisible());
        info->updateList(kdx_singlebyte::XString());
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, GuildInfoButtonTest, ::testing::ValuesIn(kButtonCases),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

TEST_F(GuildInfoTest, ShowingAsksForTheMembersOnlyWhileTheListIsEmpty) {
    Tessarine::NetPacket_Null ask(Tessarine::QMGuild::c_AskMembersPacket);
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Member));
    info->setVisible(true);
    EXPECT_EQ(0, sent(ask));
    // Empties the list but leaves the hero in the guild, the one state in this test in which
    // showing the tab has to ask.
    guild->members.clear();
    info->setVisible(true);
    EXPECT_EQ(1, sent(ask));
    leaveGuild();
    info->setVisible(true);
    // The question found above is not counted again: counting takes the frames away, so this 0
    // covers the last showing alone.
    EXPECT_EQ(0, sent(ask));
}

TEST_F(GuildInfoTest, ARowShowsTheMemberAndGreysOfflineMembers) {
    guild = giveGuild("青云宗", 3, Tessarine::GP_Master, {{"Ann", Tessarine::GP_Elder, 2345}});
    // The record is filled in before open(), so the row is built from these values without a
    // further update.
    Tessarine::QMGuildMemberInfo* ann = member("Ann");
    ann->level = 42;
    ann->profession = 0x12;  // the high bits are not the profession
    ann->contribution = 678;
    ASSERT_NE(nullptr, open());
    GuildMemberUnit* cell = rowOf("Ann");
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ("Ann", text(cell, GuildMemberUnit::kNameTag));
    EXPECT_EQ("42级", text(cell, GuildMemberUnit::kLevelTag));
    // Of 0x12 only the low part, 2, picks the name; the 0x10 above it is dropped.
    EXPECT_EQ(Tessarine::c_vProfNames[2], text(cell, GuildMemberUnit::kProfessionTag));
    EXPECT_EQ("678", text(cell, GuildMemberUnit::kContributionTag));
    EXPECT_EQ("长老", text(cell, GuildMemberUnit::kPositionTag));
    EXPECT_EQ("2345", text(cell, GuildMemberUnit::kCombatTag));

    auto colour = [&](int tag) {
        cocos2d::CCRGBAProtocol* label =
            dynamic_cast<cocos2d::CCRGBAProtocol*>(NodeUtil::getDeepChildByTag(cell, tag));
        // The odd colour 1, 2, 3 stands for a missing label and matches none of the expected ones,
        // so a missing label fails the comparison.
        const cocos2d::ccColor3B c = label ? label->getColor() : cocos2d::ccc3(1, 2, 3);
        return std::vector<int>{c.r, c.g, c.b};
    };
    // Online: the layout's colours, the last three in the contribution's.
    const cocos2d::ccColor3B& gold = cell->getRememberedColour(3);
    EXPECT_EQ((std::vector<int>{255, 214, 90}), (std::vector<int>{gold.r, gold.g, gold.b}));
    EXPECT_EQ((std::vector<int>{255, 236, 200}), colour(GuildMemberUnit::kNameTag));
    EXPECT_EQ((std::vector<int>{150, 230, 150}), colour(GuildMemberUnit::kLevelTag));
    for (int tag : {GuildMemberUnit::kPositionTag, GuildMemberUnit::kCombatTag})
        EXPECT_EQ((std::vector<int>{255, 214, 90}), colour(tag)) << tag;

    ann->SetOnline(false);
    // Lower case on purpose: the update by name ignores case.
    info->updateList("ann");
    // Relies on the row's label tags being consecutive from kNameTag to kCombatTag; a gap would
    // yield the missing label's colour and fail.
    for (int tag = GuildMemberUnit::kNameTag; tag <= GuildMemberUnit::kCombatTag; ++tag)
        EXPECT_EQ((std::vector<int>{100, 100, 100}), colour(tag)) << tag;
    // Back online, the remembered colours return.
    ann->SetOnline(true);
    info->updateList("Ann");
    EXPECT_EQ((std::vector<int>{150, 230, 150}), colour(GuildMemberUnit::kLevelTag));
}

TEST_F(GuildInfoTest, ARebuildFollowsTheModelAndDropsSurplusRows) {
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master));
    GuildMemberUnit* first = row(0);
    // Removes Cid and then Bob, which leaves the hero and Ann.
    guild->members.pop_back();
    guild->members.pop_back();
    info->updateList(kdx_singlebyte::XString());
    ASSERT_EQ(2u, info->getList()->getUnitCounts());
    // Rows are reused, not made again.
    EXPECT_EQ(first, row(0));
    leaveGuild();
    // Without a guild a rebuild clears the rows instead of leaving the old ones.
    info->updateList(kdx_singlebyte::XString());
    EXPECT_EQ(0u, info->getList()->getUnitCounts());
}

// The text and the bar are expected apart, because the text may go beyond 100 while the bar stops
// there.
struct ExpCase {
    const char* name;
    int level;
    unsigned int exp;
    const char* shown;
    float barAfter;
};

// Level n needs 100 * (n + 1) in the test table; level 11 is past it.
const ExpCase kExpCases[] = {
    {"a quarter", 0, 25, "25.00%", 25.0f},           {"exactly full", 1, 200, "100.00%", 100.0f},
    {"more than needed", 0, 150, "150.00%", 100.0f}, {"a third", 2, 100, "33.33%", 100.0f / 3.0f},
    {"past the table", 11, 500, "0.00%", 0.0f},
};

class GuildInfoExpTest : public GuildInfoTest, public ::testing::WithParamInterface<ExpCase> {};

TEST_P(GuildInfoExpTest, ShowsThePercentOfTheLevelsNeed) {
    const ExpCase& c = GetParam();
    guild = giveGuild("青云宗", c.level, Tessarine::GP_Master);
    ASSERT_NE(nullptr, open());
    // Level 2 needs 300, so 100 gives 33.33% in the text and a third on the bar. At level 0, 150
    // of 100 reads 150.00% but fills the bar only to 100. Level 11 has no need to divide by and
    // shows 0.
    info->updateExp(c.exp);
    EXPECT_EQ(c.shown, text(info, GuildInfoLayer::kExpTextTag));
    // The bar moves to its value over time; 1.1 s is enough for a run without a wrap.
    run(1.1f);
    ASSERT_NE(nullptr, bar());
    EXPECT_NEAR(c.barAfter, bar()->getPercentage(), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Values, GuildInfoExpTest, ::testing::ValuesIn(kExpCases),
                         [](const ::testing::TestParamInfo<ExpCase>& info) {
                             // These names contain spaces, which gtest does not accept in a test
                             // name, so "a quarter" becomes a_quarter.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

TEST_F(GuildInfoTest, ALevelUpFillsTheBarAndStartsItAgain) {
    guild = giveGuild("青云宗", 0, Tessarine::GP_Master);
    ASSERT_NE(nullptr, open());
    info->updateExp(80);
    run(1.1f);
    ASSERT_NEAR(80.0f, bar()->getPercentage(), 0.01f);
    guild->Lev = 1;
    info->updateExp(40);  // 20 % of level 1
    // 40 of 200 is 20 %, below the 80 on the bar, so the bar first runs up to 100 and then starts
    // again from 0. Half a second in, it is still on the way up.
    run(0.5f);
    EXPECT_GT(bar()->getPercentage(), 80.0f);
    // 1.05 s in all: the bar has started again and has not yet reached its goal of 20.
    run(0.55f);
    EXPECT_LT(bar()->getPercentage(), 20.0f);
    run(1.0f);
    EXPECT_NEAR(20.0f, bar()->getPercentage(), 0.01f);
    // A small rise just moves on.
    info->updateExp(50);
    // 50 of 200 is 25 %, above the current 20, so there is no wrap. Halfway through, the bar
    // stands between the two.
    run(0.5f);
    EXPECT_GT(bar()->getPercentage(), 20.0f);
    EXPECT_LT(bar()->getPercentage(), 25.0f);
    run(0.6f);
    EXPECT_NEAR(25.0f, bar()->getPercentage(), 0.01f);
}

TEST_F(GuildInfoTest, AValueArrivingMidWayReplacesTheProgressUnderWay) {
    guild = giveGuild("青云宗", 0, Tessarine::GP_Master);
    ASSERT_NE(nullptr, open());
    info->updateExp(90);
    run(1.1f);
    info->updateExp(10);  // a wrap under way
    run(0.3f);
    info->updateExp(60);  // the bar is above 60: a second wrap replaces the first
    // Long enough for both legs of a wrap. A first run still active would pull the bar towards 10
    // instead of letting it rest at 60.
    run(2.1f);
    EXPECT_NEAR(60.0f, bar()->getPercentage(), 0.01f);
}

TEST_F(GuildInfoTest, TappingOnesOwnRowSaysSoAndOpensNoStrip) {
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master));
    // Clears older toasts, so that the one read below belongs to this tap.
    test_support::TakeToast();
    tap(rowOf("Hero"));
    EXPECT_EQ("这是我自己", test_support::TakeToast());
    EXPECT_EQ(nullptr, info->getStrip()->getParent());
    // Also while the strip stands over another row: it stays there.
    tap(rowOf("Bob"));
    tap(rowOf("Hero"));
    EXPECT_TRUE(stripOpen());
    EXPECT_EQ("Bob", std::string(info->getStrip()->getName().c_str()));
}

TEST_F(GuildInfoTest, TheStripGoesOverTheTappedRowAndASecondTapClosesIt) {
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master));
    GuildMemberUnit* bob = rowOf("Bob");
    tap(bob);
    GuildSocietyBtnsLayer* strip = info->getStrip();
    ASSERT_TRUE(stripOpen());
    EXPECT_EQ(GuildInfoLayer::kStripZOrder, strip->getZOrder());
    EXPECT_EQ("Bob", std::string(strip->getName().c_str()));
    // As wide as the row, centred on it.
    EXPECT_FLOAT_EQ(bob->getContentSize().width / strip->getContentSize().width, strip->getScale());
    // Centres the unscaled strip on the row. With a row 300 wide at x 10 and a strip 400 wide, x
    // is 10 - (400 - 300) / 2 = -40, and both middles lie at 160.
    EXPECT_FLOAT_EQ(bob->getPositionX() - (strip->getContentSize().width - bob->getContentSize().width) / 2,
                    strip->getPositionX());
    EXPECT_FLOAT_EQ(bob->getPositionY() - (strip->getContentSize().height - bob->getContentSize().height) / 2,
                    strip->getPositionY());

    // A tap on another row moves the open strip there; only a tap on the row it stands on closes
    // it.
    tap(rowOf("Cid"));
    EXPECT_TRUE(stripOpen());
    EXPECT_EQ("Cid", std::string(strip->getName().c_str()));
    // This plain comparison holds while strip and row are equally high in the sample layouts. With
    // different heights, half the difference has to come off as above.
    EXPECT_FLOAT_EQ(rowOf("Cid")->getPositionY(), strip->getPositionY());

    tap(rowOf("Cid"));
    EXPECT_EQ(nullptr, strip->getParent());
    tap(rowOf("Cid"));
    EXPECT_TRUE(stripOpen());
}

TEST_F(GuildInfoTest, TheStripLeavesOnATouchOfTheListAShowingAndARebuild) {
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master));
    tap(rowOf("Bob"));
    // The value decides: with 1 the strip stays, with -1 it is taken away.
    info->getList()->OnPageChanged(info->getList(), 1);
    EXPECT_TRUE(stripOpen());
    info->getList()->OnPageChanged(info->getList(), -1);
    EXPECT_EQ(nullptr, info->getStrip()->getParent());

    tap(rowOf("Bob"));
    info->setVisible(true);
    EXPECT_EQ(nullptr, info->getStrip()->getParent());

    tap(rowOf("Bob"));
    // Refilling a single row keeps the strip in place; only a rebuild of the whole list, in which
    // rows may move or vanish, closes it.
    info->updateList("Bob");
    EXPECT_TRUE(stripOpen());
    info->updateList(kdx_singlebyte::XString());
    EXPECT_EQ(nullptr, info->getStrip()->getParent());
}

TEST_F(GuildInfoTest, TheStripsButtonsActOnItsMemberAndNothingWithoutOne) {
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master));
    GuildSocietyBtnsLayer* strip = info->getStrip();
    for (const char* name : {"btnDetail", "btnChat", "btnFriend", "btnExpel"})
        EXPECT_NE(nullptr, strip->getMenuSelectorFunc(name)) << name;
    Tessarine::NetPacket_String look = Named(52, "Bob");
    // No row has been tapped yet, so the strip has no member and neither button may send or open
    // anything.
    strip->btnDetailCallback(nullptr);
    strip->btnExpelCallback(nullptr);
    EXPECT_EQ(0, sent(look));
    EXPECT_EQ(nullptr, info->getMemberEdit());

    tap(rowOf("Bob"));
    strip->btnDetailCallback(nullptr);
    EXPECT_EQ(1, sent(look));
}

TEST_F(GuildInfoTest, ShowingTheStripPopsInItsVisibleButtons) {
    // As a plain member the hero has no manage button, so three buttons pop in and the fourth has
    // to be left out.
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Member));
    tap(rowOf("Bob"));
    GuildSocietyBtnsLayer* strip = info->getStrip();
    // The third button waits 0.1 s, hidden and large.
    frame(0.02f);
    // Together the two frames make 0.04 s, still short of the third button's wait.
    frame(0.02f);
    EXPECT_FALSE(strip->getButton(2)->isVisible());
    EXPECT_FLOAT_EQ(GuildSocietyBtnsLayer::kPopScale, strip->getButton(2)->getScale());
    // Covers the waits and the pops of the three visible buttons, which then stand at their normal
    // scale.
    run(0.4f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(strip->getButton(i)->isVisible()) << i;
        EXPECT_FLOAT_EQ(1.0f, strip->getButton(i)->getScale()) << i;
    }
    // The hidden manage button stays hidden.
    EXPECT_FALSE(strip->getButton(3)->isVisible());
}

TEST_F(GuildInfoTest, ManageOpensTheEditDialogOnTheMemberAndHidesTheStrip) {
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master));
    // Bob's row is not refreshed after this, so the 321 expected in the dialog has to come from
    // his record.
    member("Bob")->contribution = 321;
    GuildMemberEdit* edit = manage("Bob");
    ASSERT_NE(nullptr, edit);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(info, edit->getParent());
    EXPECT_FALSE(info->getStrip()->isVisible());
    EXPECT_EQ("Bob", text(edit, GuildMemberEdit::kNameTag));
    // Level 30 and profession 0 are what the fixture gives its members, not something set in this
    // test.
    EXPECT_EQ("30级", text(edit, GuildMemberEdit::kLevelTag));
    EXPECT_EQ(Tessarine::c_vProfNames[0], text(edit, GuildMemberEdit::kProfessionTag));
    EXPECT_EQ("321", text(edit, GuildMemberEdit::kContributionTag));
    EXPECT_EQ("门众", text(edit, GuildMemberEdit::kPositionTag));
    EXPECT_EQ(nullptr, edit->getMenuSelectorFunc("btnQuestion"));

    // A new tap on a row hides it; showing the tab too.
    tap(rowOf("Cid"));
    EXPECT_FALSE(edit->isVisible());
    // The same object again: the dialog is made once and then refilled with the member asked for.
    EXPECT_EQ(edit, manage("Cid"));
    EXPECT_TRUE(edit->isVisible());
    info->setVisible(true);
    EXPECT_FALSE(edit->isVisible());
    manage("Cid");
    // The close button and the back key both just hide the dialog, and it can be opened again
    // afterwards.
    edit->btnCloseCallback(nullptr);
    EXPECT_FALSE(edit->isVisible());
    manage("Cid");
    edit->keyBackClicked();
    EXPECT_FALSE(edit->isVisible());
}

TEST_F(GuildInfoTest, ManageDoesNothingForAMemberWhoLeft) {
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master));
    tap(rowOf("Bob"));
    // Index 2 is Bob, after the hero and Ann. The strip still holds his name, but no record is
    // left to show, so the dialog is not even made.
    guild->members.erase(guild->members.begin() + 2);
    info->getStrip()->btnExpelCallback(nullptr);
    EXPECT_EQ(nullptr, info->getMemberEdit());
}

TEST_F(GuildInfoTest, TheEditDialogFollowsChangesOfItsMemberOnly) {
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master));
    GuildMemberEdit* edit = manage("Bob");
    ASSERT_NE(nullptr, edit);
    // Changes somebody other than the member in the dialog, which must not take over her data.
    member("Ann")->level = 55;
    info->updateList("Ann");
    EXPECT_EQ("Bob", text(edit, GuildMemberEdit::kNameTag));
    EXPECT_EQ("30级", text(edit, GuildMemberEdit::kLevelTag));

    member("Bob")->level = 31;
    // The dialog compares names without regard to case, as the rows do.
    info->updateList("BOB");
    EXPECT_EQ("31级", text(edit, GuildMemberEdit::kLevelTag));

    member("Bob")->SetPosition(Tessarine::GP_Elder);
    // A full rebuild refreshes the open dialog too, its buttons included: as an elder Bob can be
    // demoted but no longer promoted.
    info->updateList(kdx_singlebyte::XString());
    EXPECT_EQ("长老", text(edit, GuildMemberEdit::kPositionTag));
    EXPECT_TRUE(enabled(edit, GuildMemberEdit::kNewbieTag));
    EXPECT_FALSE(enabled(edit, GuildMemberEdit::kViceMasterTag));

    // A hidden dialog is left alone.
    edit->setVisible(false);
    member("Bob")->level = 32;
    info->updateList("Bob");
    EXPECT_EQ("31级", text(edit, GuildMemberEdit::kLevelTag));
}

// The hero's position, the position of the member shown, and which of the dialog's four buttons
// are enabled for that pair.
struct RightsCase {
    int mine;
    int target;
    bool master;
    bool viceMaster;
    bool newbie;
    bool kickout;
};

// A master can promote a plain member or demote an elder, never both for the same target, and can
// abdicate to or expel either. An elder can only expel plain members, and a plain member can do
// nothing. Master against master is absent because a guild has one master.
const RightsCase kRightsCases[] = {
    {Tessarine::GP_Master, Tessarine::GP_Elder, true, false, true, true},
    {Tessarine::GP_Master, Tessarine::GP_Member, true, true, false, true},
    {Tessarine::GP_Elder, Tessarine::GP_Master, false, false, false, false},
    {Tessarine::GP_Elder, Tessarine::GP_Elder, false, false, false, false},
    {Tessarine::GP_Elder, Tessarine::GP_Member, false, false, false, true},
    {Tessarine::GP_Member, Tessarine::GP_Master, false, false, false, false},
    {Tessarine::GP_Member, Tessarine::GP_Elder, false, false, false, false},
    {Tessarine::GP_Member, Tessarine::GP_Member, false, false, false, false},
};

class GuildMemberRightsTest : public GuildInfoTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(GuildMemberRightsTest, TheButtonsFollowTheHerosRightsOverTheMember) {
    const RightsCase& c = GetParam();
    std::vector<MemberSpec> others = {{"Tom", c.target, 1}};
    // Ann is added only when neither the hero nor Tom is master, so each guild gets exactly one.
    if (c.mine != Tessarine::GP_Master && c.target != Tessarine::GP_Master)
        others.push_back({"Ann", Tessarine::GP_Master, 1});
    ASSERT_NE(nullptr, openInGuild(c.mine, others));
    // The strip's handler is called directly, so the dialog opens even for a plain member, who
    // does not see the manage button. That way the dialog's own checks are tested.
    GuildMemberEdit* edit = manage("Tom");
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(c.master, enabled(edit, GuildMemberEdit::kMasterTag));
    EXPECT_EQ(c.viceMaster, enabled(edit, GuildMemberEdit::kViceMasterTag));
    EXPECT_EQ(c.newbie, enabled(edit, GuildMemberEdit::kNewbieTag));
    EXPECT_EQ(c.kickout, enabled(edit, GuildMemberEdit::kKickoutTag));
}

INSTANTIATE_TEST_SUITE_P(MineAndTarget, GuildMemberRightsTest, ::testing::ValuesIn(kRightsCases),
                         [](const ::testing::TestParamInfo<RightsCase>& info) {
                             // Each pair of positions occurs once in the table, so these names are
                             // unique, as gtest requires.
                             return "mine" + std::to_string(info.param.mine) + "_target" +
                                    std::to_string(info.param.target);
                         });

TEST_F(GuildInfoTest, WithoutItsOwnRecordTheHeroHasAPlainMembersRights) {
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master));
    GuildMemberEdit* edit = manage("Bob");
    ASSERT_NE(nullptr, edit);
    // Removes the hero's own record at index 0. The others move down, which is why Bob is looked
    // up afresh below; with no position to be found for the hero, the four buttons are off.
    guild->members.erase(guild->members.begin());
    edit->initData(*member("Bob"));
    for (int tag = GuildMemberEdit::kMasterTag; tag <= GuildMemberEdit::kKickoutTag; ++tag)
        EXPECT_FALSE(enabled(edit, tag)) << tag;
}

// The handler is kept as a member pointer, so one test body can press three different buttons.
struct ConfirmCase {
    const char* name;
    void (GuildMemberEdit::*press)(cocos2d::CCObject*);
    const char* question;
};

const ConfirmCase kConfirmCases[] = {
    {"abdicate", &GuildMemberEdit::btnMasterCallback, "确定要将宗主的位置让位给【Bob】么？"},
    {"elder", &GuildMemberEdit::btnViceMasterCallback,
     "确定要将【Bob】升至长老职位么？\n长老将与宗主拥有相同的操作权限"},
    {"expel", &GuildMemberEdit::btnKickoutCallback, "确定要开除【Bob】么？"},
};

class GuildMemberConfirmTest : public GuildInfoTest, public ::testing::WithParamInterface<ConfirmCase> {
protected:
    // The request the confirmed question sends about Bob.
    std::vector<unsigned char> expected() {
        // The case name picks the packet: "elder" is a change of position, the other two send just
        // Bob's name and differ in the id.
        const std::string name = GetParam().name;
        if (name == "elder") {
            Tessarine::NetPacket_IntString packet = Position(Tessarine::GP_Elder, "Bob");
            return test_support::PacketFrame(packet);
        }
        Tessarine::NetPacket_String packet = Named(
            name == "abdicate" ? Tessarine::QMGuild::c_AbdicatePacket : Tessarine::QMGuild::c_ExpelPacket,
            "Bob");
        return test_support::PacketFrame(packet);
    }
    // Takes away whatever has been sent, so each call counts only the frames since the last one.
    // Frames other than the given one are dropped uncounted.
    int count(const std::vector<unsigned char>& frame) {
        int n = 0;
        for (const auto& sentFrame : takeFrames())
            if (sentFrame == frame) ++n;
        return n;
    }
};

TEST_P(GuildMemberConfirmTest, AsksWithTheNameAndSendsOnlyOnTheFirstButton) {
    const ConfirmCase& c = GetParam();
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master));
    GuildMemberEdit* edit = manage("Bob");
    ASSERT_NE(nullptr, edit);
    // Within this test the local hides the fixture's frame() method; answer still calls the
    // method.
    const std::vector<unsigned char> frame = expected();

    (edit->*c.press)(nullptr);
    EXPECT_EQ(c.question, boxText());
    // Putting the question sends nothing yet.
    EXPECT_EQ(0, count(frame));
    ASSERT_NO_FATAL_FAILURE(answer(MessageLayer::kResultSecond));
    EXPECT_EQ(0, count(frame));

    (edit->*c.press)(nullptr);
    // The question was put anew above, since the refused box is closed. The single frame expected
    // next shows that the refusal left nothing waiting.
    ASSERT_NO_FATAL_FAILURE(answer(MessageLayer::kResultFirst));
    EXPECT_EQ(1, count(frame));
}

INSTANTIATE_TEST_SUITE_P(Questions, GuildMemberConfirmTest, ::testing::ValuesIn(kConfirmCases),
                         [](const ::testing::TestParamInfo<ConfirmCase>& info) { return info.param.name; });

TEST_F(GuildInfoTest, TheAnswerActsOnTheMemberAskedAbout) {
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master));
    GuildMemberEdit* edit = manage("Bob");
    edit->btnKickoutCallback(nullptr);
    // The dialog moves on to Cid while the question about Bob waits.
    manage("Cid");
    // The member is fixed when the question is put, so the answer expels Bob although the dialog
    // now shows Cid.
    ASSERT_NO_FATAL_FAILURE(answer(MessageLayer::kResultFirst));
    Tessarine::NetPacket_String bob = Named(Tessarine::QMGuild::c_ExpelPacket, "Bob");
    Tessarine::NetPacket_String cid = Named(Tessarine::QMGuild::c_ExpelPacket, "Cid");
    const std::vector<unsigned char> bobFrame = test_support::PacketFrame(bob);
    const std::vector<unsigned char> cidFrame = test_support::PacketFrame(cid);
    int bobs = 0, cids = 0;
    // Both names are counted in one pass, because taking the frames empties them and a second take
    // would find nothing.
    for (const auto& sentFrame : takeFrames()) {
        if (sentFrame == bobFrame) ++bobs;
        if (sentFrame == cidFrame) ++cids;
    }
    EXPECT_EQ(1, bobs);
    EXPECT_EQ(0, cids);
}

TEST_F(GuildInfoTest, DemotingAsksNothing) {
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master));
    GuildMemberEdit* edit = manage("Ann");
    // Unlike a promotion, a demotion goes out at once, without a box to confirm it.
    edit->btnNewbieCallback(nullptr);
    EXPECT_EQ(nullptr, box());
    Tessarine::NetPacket_IntString demote = Position(Tessarine::GP_Member, "Ann");
    EXPECT_EQ(1, sent(demote));
}

TEST_F(GuildInfoTest, AThirdElderIsRefusedByTheModel) {
    // Ann and Eve already fill the elders' places. The default members include only one elder and
    // would leave room for Bob.
    ASSERT_NE(nullptr, openInGuild(Tessarine::GP_Master, {{"Ann", Tessarine::GP_Elder, 1},
                                                          {"Eve", Tessarine::GP_Elder, 1},
                                                          {"Bob", Tessarine::GP_Member, 1}}));
    GuildMemberEdit* edit = manage("Bob");
    edit->btnViceMasterCallback(nullptr);
    // Taken between question and answer, so the toast read below can only come from the confirmed
    // request.
    test_support::TakeToast();
    // The question is put even though the limit is reached; the model checks the number of elders
    // only after the confirmation and then sends nothing.
    ASSERT_NO_FATAL_FAILURE(answer(MessageLayer::kResultFirst));
    EXPECT_EQ("长老数量已达到最大", test_support::TakeToast());
    Tessarine::NetPacket_IntString elder = Position(Tessarine::GP_Elder, "Bob");
    EXPECT_EQ(0, sent(elder));
}

// A button, chosen by dismiss, and what follows a confirmed question: a toast, or a packet, where
// 0 stands for none.
struct LeaveCase {
    const char* name;
    int position;
    bool dismiss;
    const char* question;
    const char* toast;
    unsigned short packet;
};

// Refusals come after the question. A master who wants to leave is asked like any member and only
// then told that he cannot, and an elder who wants to dismiss the guild fares the same.
const LeaveCase kLeaveCases[] = {
    {"member_leaves", Tessarine::GP_Member, false, "确定要离开宗门么？\n你的贡献值将被清空！", "",
     Tessarine::QMGuildSubject::c_LeavePacket},
    {"master_may_not_leave", Tessarine::GP_Master, false, "确定要离开宗门么？\n你的贡献值将被清空！",
     "宗主不能离开宗门", 0},
    {"master_dismisses", Tessarine::GP_Master, true,
     "确定要解散宗门么？\n宗门的等级经验以及成员的贡献值都将被清空！", "",
     Tessarine::QMGuildSubject::c_DismissPacket},
    {"elder_may_not_dismiss", Tessarine::GP_Elder, true,
     "确定要解散宗门么？\n宗门的等级经验以及成员的贡献值都将被清空！", "只有宗主才能执行此操作", 0},
};

class GuildLeaveTest : public GuildInfoTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(GuildLeaveTest, AsksThenLeavesOrDismissesAsTheModelAllows) {
    const LeaveCase& c = GetParam();
    std::vector<MemberSpec> others = {{"Bob", Tessarine::GP_Member, 1}};
    if (c.position != Tessarine::GP_Master) others.push_back({"Ann", Tessarine::GP_Master, 1});
    ASSERT_NE(nullptr, openInGuild(c.position, others));
    Tessarine::NetPacket_Null leave(Tessarine::QMGuildSubject::c_LeavePacket);
    Tessarine::NetPacket_Null dismiss(Tessarine::QMGuildSubject::c_DismissPacket);
    auto press = [&] {
        if (c.dismiss) {
            info->btnDismissCallback(nullptr);
        } else {
            info->btnLeaveCallback(nullptr);
        }
    };
    press();
    EXPECT_EQ(c.question, boxText());
    ASSERT_NO_FATAL_FAILURE(answer(MessageLayer::kResultSecond));
    // The second button drops the request; nothing may have been sent.
    EXPECT_EQ(0, sent(c.dismiss ? dismiss : leave));

    press();
    test_support::TakeToast();
    ASSERT_NO_FATAL_FAILURE(answer(MessageLayer::kResultFirst));
    EXPECT_EQ(c.toast, test_support::TakeToast());
    // Only the packet belonging to the pressed button is counted, and a refused case expects none
    // of it.
    EXPECT_EQ(c.packet ? 1 : 0, sent(c.dismiss ? dismiss : leave));
}

INSTANTIATE_TEST_SUITE_P(Positions, GuildLeaveTest, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return info.param.name; });

// Adds opening the announcement editor through the tab and typing into its field.
class AnnouncementTest : public GuildInfoTest {
protected:
    EditAnnouncementLayer* openEditor(int position) {
        std::vector<MemberSpec> others = {{"Bob", Tessarine::GP_Member, 1}};
        if (position != Tessarine::GP_Master) others.push_back({"Ann", Tessarine::GP_Master, 1});
        if (!openInGuild(position, others)) return nullptr;
        // Called directly, so a plain member gets the editor too, although the button is hidden
        // from him. The member_too_low case depends on this.
        info->btnAnnouncementCallback(nullptr);
        return info->getAnnouncementLayer();
    }
    // Replaces the whole text of the field at once. The fatal assertion needs a function returning
    // void, so callers check for failure with ASSERT_NO_FATAL_FAILURE.
    void type(EditAnnouncementLayer* editor, const char* text) {
        Tessarine::CTextField* field = dynamic_cast<Tessarine::CTextField*>(
            NodeUtil::getDeepChildByTag(editor, EditAnnouncementLayer::kInputTag));
        ASSERT_NE(nullptr, field);
        field->setString(text);
    }
};

TEST_F(AnnouncementTest, OpensOnceAndIsHiddenByShowingTheTab) {
    EditAnnouncementLayer* editor = openEditor(Tessarine::GP_Master);
    ASSERT_NE(nullptr, editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(info, editor->getParent());
    for (const char* name : {"btnClose", "btnQuestion", "EditConfirm"})
        EXPECT_NE(nullptr, editor->getMenuSelectorFunc(name)) << name;
    // Showing the tab hides the editor but keeps it; the next press on the button brings the same
    // object back.
    info->setVisible(true);
    EXPECT_FALSE(editor->isVisible());
    info->btnAnnouncementCallback(nullptr);
    EXPECT_EQ(editor, info->getAnnouncementLayer());
    EXPECT_TRUE(editor->isVisible());
    editor->keyBackClicked();
    EXPECT_FALSE(editor->isVisible());
}

struct AnnounceCase {
    const char* name;
    int position;
    const char* typed;  // null: the placeholder left as it is
    const char* toast;
    const char* sentText;  // null: nothing sent
};

// Trimming comes before the check for an empty text: three spaces become nothing and are refused
// like the untouched placeholder, while the spaces around 明日攻城 are cut and the rest is sent.
const AnnounceCase kAnnounceCases[] = {
    {"placeholder", Tessarine::GP_Master, nullptr, "请输入公告内容", nullptr},
    {"only_spaces", Tessarine::GP_Master, "   ", "请输入公告内容", nullptr},
    {"trimmed", Tessarine::GP_Master, "  明日攻城  ", "", "明日攻城"},
    {"elder", Tessarine::GP_Elder, "集合", "", "集合"},
    {"member_too_low", Tessarine::GP_Member, "集合", "你的职位过低，不能执行此操作", nullptr},
};

class AnnounceCaseTest : public AnnouncementTest, public ::testing::WithParamInterface<AnnounceCase> {};

TEST_P(AnnounceCaseTest, PublishesTheTrimmedTextAndHidesOnlyWhenSent) {
    const AnnounceCase& c = GetParam();
    EditAnnouncementLayer* editor = openEditor(c.position);
    ASSERT_NE(nullptr, editor);
    if (c.typed) {
        ASSERT_NO_FATAL_FAILURE(type(editor, c.typed));
    }
    test_support::TakeToast();
    // Clears what opening the editor may have sent, because the frame count below has to be exact.
    takeFrames();
    editor->btnConfirmCallback(nullptr);
    EXPECT_EQ(c.toast, test_support::TakeToast());
    std::vector<std::vector<unsigned char>> frames = takeFrames();
    if (c.sentText) {
        Tessarine::NetPacket_String publish = Named(Tessarine::QMGuild::c_AnnouncePacket, c.sentText);
        ASSERT_EQ(1u, frames.size());
        EXPECT_EQ(test_support::PacketFrame(publish), frames[0]);
        EXPECT_FALSE(editor->isVisible());
    } else {
        EXPECT_TRUE(frames.empty());
        // A refused text leaves the editor open, so the player can try again.
        EXPECT_TRUE(editor->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, AnnounceCaseTest, ::testing::ValuesIn(kAnnounceCases),
                         [](const ::testing::TestParamInfo<AnnounceCase>& info) { return info.param.name; });

// ---- pictures ----

class GuildInfoRender : public GuildInfoTest {
protected:
    bool offscreen() const override { return true; }

    // Saves the present state under the given step name. Its assertions leave only this helper, so
    // the test wraps the call in ASSERT_NO_FATAL_FAILURE.
    void picture(const char* step) {
        ASSERT_TRUE(deliverPictures());
        // About 0.67 s, in which the experience bar moves on and the strip's buttons finish
        // popping in. The second delivery below serves pictures that these frames asked for.
        renderer.runFrames(20, 1.0f / 30);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("GuildInfoRender", step));
    }
};

TEST_F(GuildInfoRender, TheInfoTabWithTheStripAndTheEditDialog) {
    guild = giveGuild("青云宗", 3, Tessarine::GP_Master,
                      {{"Ann", Tessarine::GP_Elder, 52000},
                       {"Bob", Tessarine::GP_Member, 31000},
                       {"Cid", Tessarine::GP_Member, 18000},
                       {"Dan", Tessarine::GP_Member, 9000},
                       {"Eve", Tessarine::GP_Member, 7000}},
                      88000);
    guild->Rank = 2;
    // Level 3 needs 400, so the text should read 65.00%.
    guild->Exp = 260;
    guild->Announce = "今晚八点宗门集合，一起攻打黑风寨！";
    // One value per member, the hero first. The loop runs over the members, so a seventh member
    // needs a seventh value here.
    const unsigned int contributions[] = {5200, 3100, 2400, 900, 300, 120};
    for (size_t i = 0; i < guild->members.size(); ++i) {
        guild->members[i].contribution = contributions[i];
        guild->members[i].profession = static_cast<uint8_t>(1 + i % 3);
    }
    // Gives the picture one grey row among the coloured ones.
    member("Dan")->SetOnline(false);
    Tessarine::CGuildLayer* screen = build<Tessarine::CGuildLayer>(Tessarine::CGuildLayer::kLayoutPath);
    ASSERT_NE(nullptr, screen);
    mainLayer->pushUI(screen, 0, true);
    screen->setVisible(true);
    info = screen->getInfoLayer();
    ASSERT_NE(nullptr, info);
    // Has to come before the tap, since a full rebuild takes the strip away.
    info->updateList(kdx_singlebyte::XString());
    tap(rowOf("Bob"));
    ASSERT_TRUE(stripOpen());
    ASSERT_NO_FATAL_FAILURE(picture("info_with_strip"));

    // The strip still has Bob from the tap above, so the dialog opens on him.
    info->getStrip()->btnExpelCallback(nullptr);
    ASSERT_NE(nullptr, info->getMemberEdit());
    ASSERT_NO_FATAL_FAILURE(picture("member_edit"));
}

}  // namespace guildinfolayer_test
