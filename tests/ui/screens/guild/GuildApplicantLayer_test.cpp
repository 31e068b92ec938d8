// The guild applicant tab built from the sample bundle on a main game layer:
// who sees the applicants, the rows and counts, accepting and refusing, the
// application check box and its reset by the server's answer, and the
// social strip narrowed for this tab.

#include "ui/screens/guild/GuildApplicantLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/NetPacket.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/guild/CGuildLayer.h"
#include "ui/screens/guild/GuildSocietyBtnsLayer.h"
#include "ui/screens/guild/GuildTestSupport.h"
#include "unit/QMGuild.h"

namespace guildapplicantlayer_test {

using guild_test_support::MemberSpec;
using Tessarine::GuildApplicantLayer;
using Tessarine::GuildApplicantUnit;
using Tessarine::GuildSocietyBtnsLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// Drives the applicant tab against a guild model and checks both ends: the labels, rows and check
// box on screen, and the frames and toasts that come out. Tests that open the tab put the hero in
// a guild first and bring the applicants in afterwards, because building the tab as master empties
// the list. The helpers use the shared tab and guild pointers unchecked, so both must be set
// before them. Table-driven suites cover the answers and the strip's width, and a last fixture
// draws offscreen for a screenshot.
class GuildApplicantTest : public guild_test_support::GuildFixture {
protected:
    void TearDown() override {
        // Takes a toast the test left behind, so that the next test does not read it as its own.
        test_support::TakeToast();
        GuildFixture::TearDown();
    }

    // The hero in a guild of level 0 (ten members at most) with Ann as the
    // other one in charge, Bob a plain member.
    void inGuild(int heroPosition) {
        // Keeps exactly one master in the guild: Ann is elder when the hero is master, and master
        // when the hero is elder or plain member.
        const int other = heroPosition == Tessarine::GP_Master ? Tessarine::GP_Elder : Tessarine::GP_Master;
        guild = giveGuild("青云宗", 0, heroPosition, {{"Ann", other, 1}, {"Bob", Tessarine::GP_Member, 1}});
    }
    // Returns the pointer so that a test can assert on it before using the helpers, which
    // dereference tab directly.
    GuildApplicantLayer* open() {
        tab = build<GuildApplicantLayer>(GuildApplicantLayer::kLayoutPath);
        return tab;
    }
    // The applicants as the server's list brings them, then the rebuild.
    void arrive(const std::vector<const char*>& names) {
        // A failed ASSERT leaves only this helper, not the test, so callers wrap arrive in
        // ASSERT_NO_FATAL_FAILURE as well.
        for (const char* name : names) ASSERT_NO_FATAL_FAILURE(addApplicant(name));
        // An empty name rebuilds the whole list; a name refills just the row that bears it.
        tab->updateList(kdx_singlebyte::XString());
    }
    unsigned int rows() { return tab->getList()->getUnitCounts(); }
    // A failed cast gives null and callers dereference the result, so index must be below rows().
    GuildApplicantUnit* row(unsigned int index) {
        return dynamic_cast<GuildApplicantUnit*>(tab->getList()->getUnit(index));
    }
    Tessarine::CheckBoxButton* checkBox() {
        return dynamic_cast<Tessarine::CheckBoxButton*>(
            NodeUtil::getDeepChildByTag(tab, GuildApplicantLayer::kCheckBoxTag));
    }
    // The player slides the check box to a state; the layout's handler runs.
    void slide(bool checked) { checkBox()->activateBtn(checked, true, false); }
    cocos2d::CCNode* stripLayer() {
        return NodeUtil::getDeepChildByTag(tab, GuildApplicantLayer::kStripLayerTag);
    }
    // Accepting and refusing send the same kind of packet, an id and the applicant's name; only
    // the id differs.
    static Tessarine::NetPacket_String Named(unsigned short id, const char* name) {
        Tessarine::NetPacket_String packet(id);
        packet.str1 = name;
        return packet;
    }
    // The number is the inverse of the check box: slide(false) is expected to send 1, slide(true)
    // to send 0.
    static Tessarine::NetPacket_Int ApplyState(int closed) {
        Tessarine::NetPacket_Int packet(Tessarine::QMGuild::c_ApplyStatePacket);
        packet.n1 = closed;
        return packet;
    }

    GuildApplicantLayer* tab = nullptr;
    // Tests change this object in place and then call an update method of the tab to see the
    // change shown.
    stl::shared_ptr<Tessarine::QMGuild> guild;
};

TEST_F(GuildApplicantTest, TheMasterAsksForTheApplicantsAndSeesThem) {
    inGuild(Tessarine::GP_Master);
    // Put in before the tab is built, so that its absence afterwards shows that asking cleared the
    // list.
    ASSERT_NO_FATAL_FAILURE(addApplicant("Old"));
    Tessarine::NetPacket_Null ask(Tessarine::QMGuild::c_AskApplicantsPacket);
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(1, sent(ask));
    // The old list went with the question.
    EXPECT_TRUE(guild->applicants.empty());
    ASSERT_NO_FATAL_FAILURE(arrive({"Zed", "Amy"}));
    // A surviving "Old" would make three.
    ASSERT_EQ(2u, rows());
    // In the server's order.
    EXPECT_EQ("Zed", text(row(0), GuildApplicantUnit::kNameTag));
    EXPECT_EQ("Amy", std::string(row(1)->getClickName().c_str()));
    // The tab answers for its check box only; btnAgree belongs to the row, where the answer test
    // looks it up.
    EXPECT_NE(nullptr, tab->getMenuSelectorFunc("chkboxForbid"));
    EXPECT_EQ(nullptr, tab->getMenuSelectorFunc("btnAgree"));
}

TEST_F(GuildApplicantTest, AnElderOpensTheTabButSeesAnEmptyList) {
    inGuild(Tessarine::GP_Elder);
    Tessarine::NetPacket_Null ask(Tessarine::QMGuild::c_AskApplicantsPacket);
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(0, sent(ask));
    // The names are added and the list is rebuilt, yet no row appears: the rebuild depends on the
    // position too, not just the question.
    ASSERT_NO_FATAL_FAILURE(arrive({"Zed", "Amy"}));
    EXPECT_EQ(0u, rows());
}

TEST_F(GuildApplicantTest, ARebuildFollowsTheListAndEmptiesWhenTheHeroStopsBeingMaster) {
    inGuild(Tessarine::GP_Master);
    ASSERT_NE(nullptr, open());
    ASSERT_NO_FATAL_FAILURE(arrive({"Zed", "Amy", "Kit"}));
    // Kept to show that a rebuild refills existing rows: the same object must still be row 0
    // afterwards.
    GuildApplicantUnit* first = row(0);
    // Takes out Amy in the middle, so Kit moves from index 2 to 1 and the third row has to go.
    guild->applicants.erase(guild->applicants.begin() + 1);
    tab->updateList(kdx_singlebyte::XString());
    ASSERT_EQ(2u, rows());
    EXPECT_EQ(first, row(0));
    EXPECT_EQ("Kit", text(row(1), GuildApplicantUnit::kNameTag));

    // The hero's record is members[0]. Position and Master name change together, so the model
    // agrees with itself whichever of them is read.
    guild->members[0].SetPosition(Tessarine::GP_Elder);
    guild->Master = "Ann";
    tab->updateList(kdx_singlebyte::XString());
    EXPECT_EQ(0u, rows());
}

TEST_F(GuildApplicantTest, ARowShowsTheApplicantAndIsRefilledByName) {
    inGuild(Tessarine::GP_Master);
    ASSERT_NE(nullptr, open());
    ASSERT_NO_FATAL_FAILURE(arrive({"Zed", "Amy"}));
    // Changed after the rows were filled, so the labels can only follow through the update by
    // name.
    guild->applicants[1].level = 12;
    guild->applicants[1].profession = 3;
    // Upper case on purpose: the search by name ignores case, so this refills Amy's row.
    tab->updateList("AMY");
    EXPECT_EQ("12级", text(row(1), GuildApplicantUnit::kLevelTag));
    EXPECT_EQ(Tessarine::c_vProfNames[3], text(row(1), GuildApplicantUnit::kProfessionTag));
    // A profession outside the four names leaves the label as it was.
    guild->applicants[1].profession = 9;
    tab->updateList("Amy");
    EXPECT_EQ(Tessarine::c_vProfNames[3], text(row(1), GuildApplicantUnit::kProfessionTag));
    // A name without a row or a record changes nothing.
    tab->updateList("Nobody");
    EXPECT_EQ("Zed", text(row(0), GuildApplicantUnit::kNameTag));
}

TEST_F(GuildApplicantTest, TheCountsShowMembersOfTheLevelAndApplicantsOfFifty) {
    inGuild(Tessarine::GP_Master);
    ASSERT_NE(nullptr, open());
    // Three are the hero, Ann and Bob; the limit is that of the guild's level.
    EXPECT_EQ("3/" + std::to_string(MaxMembersOfLevel(0)), text(tab, GuildApplicantLayer::kMembersTag));
    ASSERT_NO_FATAL_FAILURE(arrive({"Zed", "Amy"}));
    tab->updateApplicantCount();
    EXPECT_EQ("2/50", text(tab, GuildApplicantLayer::kApplicantsTag));
    guild->Lev = 4;
    // The count is the argument as given, 7, although the guild still has three members. The limit
    // is read from the model, here for the new level 4.
    tab->updateMemberCount(7);
    EXPECT_EQ("7/" + std::to_string(MaxMembersOfLevel(4)), text(tab, GuildApplicantLayer::kMembersTag));
    // Without a guild the applicant count drops to 0 but keeps its fixed limit of 50, while the
    // member limit has no level to come from and becomes 0.
    leaveGuild();
    tab->updateApplicantCount();
    EXPECT_EQ("0/50", text(tab, GuildApplicantLayer::kApplicantsTag));
    tab->updateMemberCount(0);
    EXPECT_EQ("0/0", text(tab, GuildApplicantLayer::kMembersTag));
}

TEST_F(GuildApplicantTest, AMissingListIsLoggedAndNothingIsAsked) {
    inGuild(Tessarine::GP_Master);
    // In this copy of the layout the list's tag 26401 is changed to 26499, so the tab's search for
    // it fails.
    const std::string path =
        editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + GuildApplicantLayer::kLayoutPath,
                     {{"t=\"26401\"", "t=\"26499\""}}, "guild_applicant_no_list.xml");
    Tessarine::NetPacket_Null ask(Tessarine::QMGuild::c_AskApplicantsPacket);
    tab = build<GuildApplicantLayer>(path);
    ASSERT_NE(nullptr, tab);
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "GuildApplicantLayer::initAfterCreate faild : cannot find node by tag[26401]"));
    // Even a master sends no question when there is no list to fill.
    EXPECT_EQ(0, sent(ask));
    EXPECT_NE(nullptr, tab->getStrip());
    // There is nothing to check afterwards: the call only has to return without a list.
    tab->updateList(kdx_singlebyte::XString());
}

// One press of a row's button: guild size and button go in, toast and packet are expected out. An
// empty toast means that none may appear.
struct AnswerCase {
    const char* name;
    int members;  // the guild's members, the hero among them (level 0 takes ten)
    bool agree;
    const char* toast;
    unsigned short packet;  // 0: nothing sent
};

// A full guild matters only for accepting. With ten of ten members agreeing gives the toast and no
// packet, while denying still sends its own.
const AnswerCase kAnswerCases[] = {
    {"agree", 3, true, "", Tessarine::QMGuild::c_AgreePacket},
    {"agree_when_full", 10, true, "不能再加入更多的成员了", 0},
    {"deny", 3, false, "", Tessarine::QMGuild::c_DenyPacket},
    {"deny_when_full", 10, false, "", Tessarine::QMGuild::c_DenyPacket},
};

class GuildApplicantAnswerTest : public GuildApplicantTest,
                                 public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(GuildApplicantAnswerTest, TheRowsButtonsAnswerThroughTheModel) {
    const AnswerCase& c = GetParam();
    // Nine names serve the largest case: with members at 10, i runs from 1 to 9 and the last index
    // used is 8. A bigger guild needs more names.
    static const char* const kNames[] = {"Ann", "Bob", "Cid", "Dan", "Eve", "Fay", "Gus", "Hal", "Ivy"};
    std::vector<MemberSpec> others;
    for (int i = 1; i < c.members; ++i) others.push_back({kNames[i - 1], Tessarine::GP_Member, 1});
    guild = giveGuild("青云宗", 0, Tessarine::GP_Master, others);
    ASSERT_NE(nullptr, open());
    ASSERT_NO_FATAL_FAILURE(arrive({"Zed"}));
    // Drops what opening the tab sent, such as the master's question, so that only the answer is
    // counted below.
    takeFrames();
    test_support::TakeToast();
    // The handlers are called directly below and would work without their names being bound, so
    // the names are checked here.
    for (const char* name : {"btnAgree", "btnDeny"})
        EXPECT_NE(nullptr, row(0)->getMenuSelectorFunc(name)) << name;
    if (c.agree) {
        row(0)->btnAgreeCallback(nullptr);
    } else {
        row(0)->btnDenyCallback(nullptr);
    }
    EXPECT_EQ(c.toast, test_support::TakeToast());
    std::vector<std::vector<unsigned char>> frames = takeFrames();
    if (c.packet) {
        Tessarine::NetPacket_String answer = Named(c.packet, "Zed");
        // Exactly one frame, compared as a whole, so both the id and the name have to match.
        ASSERT_EQ(1u, frames.size());
        EXPECT_EQ(test_support::PacketFrame(answer), frames[0]);
    } else {
        EXPECT_TRUE(frames.empty());
    }
}

// The case name becomes part of the test's name, where gtest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, GuildApplicantAnswerTest, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST_F(GuildApplicantTest, TheCheckBoxShowsWhetherTheGuildTakesApplications) {
    inGuild(Tessarine::GP_Master);
    ASSERT_NE(nullptr, open());
    takeFrames();
    ASSERT_NE(nullptr, checkBox());
    // Checked means that applications are taken, which is how the fixture's guild starts.
    EXPECT_TRUE(checkBox()->getChecked());
    // Bit 0x01 marks the guild as closed, so the box loses its check.
    guild->Flag = 0x01;
    tab->updateForbidCheckBox();
    EXPECT_FALSE(checkBox()->getChecked());
    // Set quietly: nothing is sent.
    EXPECT_TRUE(takeFrames().empty());
    // With no guild to read, the box falls back to checked.
    leaveGuild();
    tab->updateForbidCheckBox();
    EXPECT_TRUE(checkBox()->getChecked());
}

TEST_F(GuildApplicantTest, SlidingTheCheckBoxAsksToCloseOrOpen) {
    // An elder may close and open the guild, although the same position sees no applicants.
    inGuild(Tessarine::GP_Elder);
    ASSERT_NE(nullptr, open());
    takeFrames();
    Tessarine::NetPacket_Int close = ApplyState(1);
    Tessarine::NetPacket_Int reopen = ApplyState(0);
    slide(false);
    EXPECT_EQ(1, sent(close));
    slide(true);
    EXPECT_EQ(1, sent(reopen));
}

TEST_F(GuildApplicantTest, APlainMemberCannotCloseTheGuild) {
    inGuild(Tessarine::GP_Member);
    ASSERT_NE(nullptr, open());
    takeFrames();
    test_support::TakeToast();
    slide(false);
    EXPECT_EQ("你的职位过低，不能执行此操作", test_support::TakeToast());
    // The refusal happens before anything is sent.
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(GuildApplicantTest, TheServersAnswerResetsTheCheckBoxThroughTheGuildScreen) {
    inGuild(Tessarine::GP_Master);
    // The tab comes from a whole guild screen here, because the change travels from subject
    // through the screen to the box; open() builds the tab alone.
    Tessarine::CGuildLayer* screen = build<Tessarine::CGuildLayer>(Tessarine::CGuildLayer::kLayoutPath);
    ASSERT_NE(nullptr, screen);
    screen->switchChildLayer(Tessarine::CGuildLayer::kTabApplicant);
    tab = screen->getApplicantLayer();
    ASSERT_NE(nullptr, tab);
    slide(false);
    // Refused or not yet answered: the box is put back by the guild's state.
    subject->ChangeApplyState(false, true);
    // The first argument says closed. False means open, so the box that the slide had unchecked is
    // checked again; true unchecks it.
    EXPECT_TRUE(checkBox()->getChecked());
    EXPECT_EQ("已允许其他玩家申请加入宗门", test_support::TakeToast());
    subject->ChangeApplyState(true, true);
    EXPECT_FALSE(checkBox()->getChecked());
}

// A tab's tag and how many button widths the strip's background loses on it.
struct SizeCase {
    const char* name;
    int tab;
    int buttonsCut;
};

const SizeCase kSizeCases[] = {
    {"applicant_tab", 26400, 1},
    {"info_tab", 26100, 0},
    {"other_tab", 26300, 4},
};

class StripSizeTest : public GuildApplicantTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(StripSizeTest, TheBackgroundLosesTheButtonsTheTabDoesNotShow) {
    const SizeCase& c = GetParam();
    GuildSocietyBtnsLayer* strip = build<GuildSocietyBtnsLayer>(GuildSocietyBtnsLayer::kLayoutPath);
    ASSERT_NE(nullptr, strip);
    cocos2d::CCNode* band = NodeUtil::getDeepChildByTag(strip, GuildSocietyBtnsLayer::kBackgroundTag);
    ASSERT_NE(nullptr, band);
    const float initial = strip->getInitialWidth();
    const float height = band->getContentSize().height;
    const float button = strip->getButton(0)->getContentSize().width;
    // Guards the case that cuts four buttons: the width left over must stay above zero.
    ASSERT_GT(initial, 4 * button);
    // Again and again from the width it was built with.
    for (int i = 0; i < 2; ++i) {
        strip->UpdateSize(c.tab);
        // With four buttons cut, a second cut from the current width would give initial - 8 *
        // button; the first result has to stand.
        EXPECT_FLOAT_EQ(initial - button * static_cast<float>(c.buttonsCut), band->getContentSize().width);
        EXPECT_FLOAT_EQ(height, band->getContentSize().height);
    }
}

INSTANTIATE_TEST_SUITE_P(Tabs, StripSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST_F(GuildApplicantTest, TappingARowShowsTheNarrowStripAndASecondTapClosesIt) {
    inGuild(Tessarine::GP_Master);
    ASSERT_NE(nullptr, open());
    // The hero's name is "Hero"; the lower-case applicant must still be recognised as oneself.
    ASSERT_NO_FATAL_FAILURE(arrive({"Zed", "hero", "Amy"}));
    GuildSocietyBtnsLayer* strip = tab->getStrip();
    ASSERT_NE(nullptr, strip);
    EXPECT_FALSE(strip->isVisible());

    test_support::TakeToast();
    tab->onListUnitClicked(row(1));
    EXPECT_EQ("这是我自己", test_support::TakeToast());
    EXPECT_EQ(nullptr, strip->getParent());

    tab->onListUnitClicked(row(2));
    EXPECT_EQ(stripLayer(), strip->getParent());
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(GuildApplicantLayer::kStripZOrder, strip->getZOrder());
    EXPECT_EQ("Amy", std::string(strip->getName().c_str()));
    // Scaled to the row's width: a row of 300 and a strip of 400 give 0.75.
    EXPECT_FLOAT_EQ(row(2)->getContentSize().width / strip->getContentSize().width, strip->getScale());
    // Centres the strip on the row by its unscaled height. With a row 40 high at y 100 and a strip
    // 60 high, y is 100 - (60 - 40) / 2 = 90, and both middles lie at 120.
    EXPECT_FLOAT_EQ(
        row(2)->getPositionY() - (strip->getContentSize().height - row(2)->getContentSize().height) / 2,
        strip->getPositionY());
    cocos2d::CCNode* band = NodeUtil::getDeepChildByTag(strip, GuildSocietyBtnsLayer::kBackgroundTag);
    EXPECT_FLOAT_EQ(strip->getInitialWidth() - strip->getButton(0)->getContentSize().width,
                    band->getContentSize().width);
    // No manage button on this tab.
    EXPECT_FALSE(strip->getButton(3)->isVisible());

    // A second tap on the same row detaches the strip. The steps below reopen it on Zed and close
    // it in three other ways: the list's -1 event, showing the tab, and a full rebuild.
    tab->onListUnitClicked(row(2));
    EXPECT_EQ(nullptr, strip->getParent());
    tab->onListUnitClicked(row(0));
    EXPECT_EQ("Zed", std::string(strip->getName().c_str()));
    tab->getList()->OnPageChanged(tab->getList(), -1);
    EXPECT_EQ(nullptr, strip->getParent());
    tab->onListUnitClicked(row(0));
    tab->setVisible(true);
    EXPECT_EQ(nullptr, strip->getParent());
    tab->onListUnitClicked(row(0));
    tab->updateList(kdx_singlebyte::XString());
    EXPECT_EQ(nullptr, strip->getParent());
}

// ---- picture ----

class GuildApplicantRender : public GuildApplicantTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(GuildApplicantRender, TheApplicantTabWithTheStrip) {
    inGuild(Tessarine::GP_Master);
    Tessarine::CGuildLayer* screen = build<Tessarine::CGuildLayer>(Tessarine::CGuildLayer::kLayoutPath);
    ASSERT_NE(nullptr, screen);
    mainLayer->pushUI(screen, 0, true);
    screen->setVisible(true);
    Tessarine::CTabControlButton* tabs = dynamic_cast<Tessarine::CTabControlButton*>(
        NodeUtil::getDeepChildByTag(screen, Tessarine::CGuildLayer::kTabBarTag));
    ASSERT_NE(nullptr, tabs);
    ASSERT_TRUE(tabs->activateBtnByTag(Tessarine::CGuildLayer::kTabApplicant, true));
    tab = screen->getApplicantLayer();
    ASSERT_NE(nullptr, tab);
    ASSERT_NO_FATAL_FAILURE(arrive({"风清扬", "Amy", "林平之", "Kit"}));
    for (size_t i = 0; i < guild->applicants.size(); ++i) {
        // Gives levels 20, 27, 34, 41 and professions 1, 2, 3, 1, which stay within the four
        // profession names.
        guild->applicants[i].level = static_cast<unsigned short>(20 + 7 * i);
        guild->applicants[i].profession = static_cast<unsigned char>(1 + i % 3);
    }
    // The records changed after arrive had filled the rows. This must come before the tap, since a
    // full rebuild takes the strip away.
    tab->updateList(kdx_singlebyte::XString());
    tab->updateApplicantCount();
    tab->onListUnitClicked(row(1));
    ASSERT_TRUE(deliverPictures());
    // Twenty frames of 1/30 s, about 0.67 s, let the strip's buttons finish popping in. Pictures
    // are delivered again afterwards for whatever those frames asked for.
    renderer.runFrames(20, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("GuildApplicantRender", "applicants"));
}

}  // namespace guildapplicantlayer_test
