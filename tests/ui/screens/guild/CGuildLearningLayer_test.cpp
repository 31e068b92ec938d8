// The guild academy and its material donation: locks by the guild level and
// the skill table, the chosen skill's details, the choice kept across
// openings, and what a donation sends or why it is refused.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/XmlParse.h"
#include "subject/QMGuildSubject.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/screens/guild/CGuildLearningLayer.h"
#include "ui/screens/guild/GuildActivityTestSupport.h"
#include "ui/screens/guild/GuildContributionLayer.h"

namespace guildlearninglayer_test {

using namespace guild_activity_test_support;
using Tessarine::CGuildLearningLayer;
using Tessarine::GuildContributionLayer;
namespace NodeUtil = Tessarine::NodeUtil;
using Tessarine::SkillIconCtl;

// Drives the academy screen and its donation dialog against the fixture's small guild tables, and
// reads the results from label texts, icon states, toasts and captured packets. A typical test
// puts the hero in a guild, fills the skill slots, builds the layer and shows it, in that order,
// because building fails without a guild and the slots belong to the guild. The guild object is
// shared with the layers, so a test can change it and then call an update method to see what is
// redrawn. The dialog is reached through the academy's button or built alone.
class LearningTest : public ActivityFixture {
protected:
    CGuildLearningLayer* makeAcademy() { return build<CGuildLearningLayer>(CGuildLearningLayer::kLayoutPath); }
    // A null icon or a missing frame counts as not chosen. A false result therefore means little
    // until the same icon has been seen chosen, as the first icon is before the choice moves.
    static bool chosen(SkillIconCtl* icon) {
        cocos2d::CCNode* frame = icon ? icon->getChildByTag(SkillIconCtl::kChooseTag) : nullptr;
        return frame && frame->isVisible();
    }
    // The icon is passed as its own sender. The fatal assertion returns from this helper only, so
    // the calling test goes on after a null icon, with the failure recorded.
    static void click(SkillIconCtl* icon) {
        ASSERT_NE(nullptr, icon);
        icon->clickEvent(icon, 1u);
    }
    // The skill table of tests/fixtures/<path>, kept until the fixture goes.
    void useSkillTable(const char* path) {
        // Binary mode hands the bytes of the XML over unchanged, with no newline translation.
        std::ifstream in(std::string(TEST_FIXTURES_DIR "/") + path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        skills.reset(new table_test_support::StoreTableSwap<Tessarine::SkillAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::SkillAttribute>(), text.str()));
    }

    // Empty unless useSkillTable was called. GoogleTest runs TearDown before it destroys the
    // fixture, so the swapped table is still held while the base class puts the guild tables back.
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::SkillAttribute>> skills;
};

TEST_F(LearningTest, LocksFollowTheGuildLevelAndTheSkillTable) {
    // A skill is open when a row of its family after the first asks for no more than the guild's
    // level. A's second row asks for 1, so A is open at level 1; B's asks for 2, so B opens at
    // level 2; C has no second row and stays locked even at level 3.
    const struct {
        int level;
        std::vector<unsigned int> skills;
        std::vector<bool> locked;
    } cases[] = {
        // B's only row past its first needs guild level 2; C has a single row.
        {1, {kSkillA1, kSkillB1, kSkillC1}, {false, true, true}},
        {2, {kSkillA1, kSkillB1, kSkillC1}, {false, false, true}},
        {3, {kSkillA2, kSkillB1, kSkillC1}, {false, false, true}},
        // No row for anything at level 0.
        {0, {kSkillA1, kSkillB1, kSkillC1}, {true, true, true}},
        // Icons that do not match the table's groups are left as they are.
        {1, {kSkillA1, kSkillB1}, {false, false}},
    };
    // A new academy is built for each case once its guild and slots are in place, so no lock
    // carries over from the case before.
    for (const auto& c : cases) {
        joinGuild(c.level);
        setSkills(c.skills);
        CGuildLearningLayer* academy = makeAcademy();
        ASSERT_NE(nullptr, academy);
        academy->setVisible(true);
        // One icon per slot is expected even in the last case, where two slots face the table's
        // three families and only the locking is skipped.
        ASSERT_EQ(c.skills.size(), academy->getScroll()->getUnitCounts());
        for (size_t i = 0; i < c.locked.size(); ++i) {
            SkillIconCtl* icon = academy->getIcon(static_cast<unsigned int>(i));
            ASSERT_NE(nullptr, icon);
            EXPECT_EQ(c.locked[i], icon->isLocked()) << "level " << c.level << " icon " << i;
        }
    }
}

TEST_F(LearningTest, AGuildPageReadAgainKeepsOneIconPerSkillAndItsLocks) {
    joinGuild(1);
    setSkills({kSkillA1, kSkillB1, kSkillC1});
    REF<kdx_singlebyte::XmlNode> page;
    page.CreateInstance(kdx_singlebyte::XString("Guild"));
    ASSERT_TRUE(subject->SerializeXml(*page, 0, 0));
    // Two reads on top of the three slots already there: a read that appended instead of replacing
    // would leave nine. The count matters for the locks too, since icons that do not match the
    // table's three families are not locked at all.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(subject->SerializeXml(*page, 1, 0));
    CGuildLearningLayer* academy = makeAcademy();
    ASSERT_NE(nullptr, academy);
    academy->setVisible(true);
    ASSERT_EQ(3u, academy->getScroll()->getUnitCounts());
    const bool locked[] = {false, true, true};
    for (unsigned int i = 0; i < 3; ++i) {
        SkillIconCtl* icon = academy->getIcon(i);
        ASSERT_NE(nullptr, icon);
        EXPECT_EQ(locked[i], icon->isLocked()) << i;
    }
}

TEST_F(LearningTest, TheChosenSkillsDetailsAndWhatItsNextStepNeeds) {
    joinGuild(1);
    // The second list is what has been put into each slot so far, here 40 for A, and shows up as
    // the left half of the progress text.
    setSkills({kSkillA1, kSkillB1, kSkillC1}, {40, 0, 0});
    CGuildLearningLayer* academy = makeAcademy();
    ASSERT_NE(nullptr, academy);
    academy->setVisible(true);
    EXPECT_EQ("宗门·破军", text(academy, CGuildLearningLayer::kNameTag));
    EXPECT_EQ("1", text(academy, CGuildLearningLayer::kLevelTag));
    // Compared with the table's own record, so the test does not depend on the wording of the
    // description.
    EXPECT_EQ(Skill(kSkillA1)->Desc.c_str(), text(academy, CGuildLearningLayer::kDescTag));
    EXPECT_EQ("宗门·破军", text(academy, CGuildLearningLayer::kNextNameTag));
    EXPECT_EQ("2", text(academy, CGuildLearningLayer::kNextLevelTag));
    EXPECT_EQ("40/100", text(academy, CGuildLearningLayer::kExpTag));
    // This label is the guild level the next step asks for. A at level 1 looks at its row with cap
    // 2, which asks for 1; B below asks for 2 while the guild is still at 1, which tells the two
    // meanings apart.
    EXPECT_EQ("1", text(academy, CGuildLearningLayer::kGuildLevelTag));
    // The heading reads "upgrade requirements" for a learned skill and "learning requirements" for
    // one still to be learned, as B shows below.
    EXPECT_EQ("升级需求", text(academy, CGuildLearningLayer::kRequirementHeadTag));

    // B is not usable at guild level 1: still to learn, its next step needs level 2.
    click(academy->getIcon(1));
    EXPECT_EQ("宗门·金身", text(academy, CGuildLearningLayer::kNameTag));
    EXPECT_EQ("0/200", text(academy, CGuildLearningLayer::kExpTag));
    EXPECT_EQ("2", text(academy, CGuildLearningLayer::kGuildLevelTag));
    EXPECT_EQ("学习需求", text(academy, CGuildLearningLayer::kRequirementHeadTag));
}

// First levels that name no Lv1: the learned one is still to raise, and it
// does not make the other such family learned (nor C, locked at level 1).
TEST_F(LearningTest, AFirstLevelWithoutLv1IsAFamilyOfItsOwn) {
    // The table has to be swapped before setSkills, which looks each record up by id and stores
    // the pointer in the slot.
    useSkillTable("guild/skillattribute_without_lv1.xml");
    joinGuild(1);
    setSkills({kSkillA1, kSkillB1, kSkillC1}, {40, 0, 0});
    CGuildLearningLayer* academy = makeAcademy();
    ASSERT_NE(nullptr, academy);
    academy->setVisible(true);
    // The first icon is the chosen one on opening, so this heading belongs to A, the only slot
    // with anything put in.
    EXPECT_EQ("升级需求", text(academy, CGuildLearningLayer::kRequirementHeadTag));
    click(academy->getIcon(1));
    EXPECT_EQ("学习需求", text(academy, CGuildLearningLayer::kRequirementHeadTag));
    click(academy->getIcon(2));
    EXPECT_EQ("学习需求", text(academy, CGuildLearningLayer::kRequirementHeadTag));
}

TEST_F(LearningTest, ASkillAtItsLastLevelShowsItselfAsNext) {
    joinGuild(3);
    // A3 is the last of its family, so no later record can fill the "next" half of the screen and
    // A3 fills both halves.
    setSkills({kSkillA3, kSkillB2, kSkillC1}, {70, 0, 0});
    CGuildLearningLayer* academy = makeAcademy();
    ASSERT_NE(nullptr, academy);
    academy->setVisible(true);
    EXPECT_EQ("宗门·破军", text(academy, CGuildLearningLayer::kNextNameTag));
    EXPECT_EQ("3", text(academy, CGuildLearningLayer::kNextLevelTag));
    EXPECT_EQ(Skill(kSkillA3)->Desc.c_str(), text(academy, CGuildLearningLayer::kNextDescTag));
    // The slot holds 70, yet both numbers read 0 once there is no further level to fill.
    EXPECT_EQ("0/0", text(academy, CGuildLearningLayer::kExpTag)) << "nothing more to put in";
}

TEST_F(LearningTest, TappingAnIconMovesTheChoiceAndTheChoiceSurvivesReopening) {
    joinGuild(2);
    setSkills({kSkillA1, kSkillB1, kSkillC1});
    CGuildLearningLayer* academy = makeAcademy();
    ASSERT_NE(nullptr, academy);
    academy->setVisible(true);
    // Nothing has been tapped yet: opening the academy chooses the first skill by itself.
    EXPECT_TRUE(chosen(academy->getIcon(0)));
    click(academy->getIcon(1));
    EXPECT_EQ(1u, academy->getChosenIndex());
    EXPECT_FALSE(chosen(academy->getIcon(0)));
    EXPECT_TRUE(chosen(academy->getIcon(1)));
    EXPECT_EQ("宗门·金身", text(academy, CGuildLearningLayer::kNameTag));

    // Hiding and showing the same layer runs the opening again. That refresh must keep index 1,
    // and the frame and the details have to agree with it, rather than fall back to the first
    // skill.
    academy->setVisible(false);
    academy->setVisible(true);
    EXPECT_EQ(1u, academy->getChosenIndex());
    EXPECT_FALSE(chosen(academy->getIcon(0)));
    EXPECT_TRUE(chosen(academy->getIcon(1)));
    EXPECT_EQ("宗门·金身", text(academy, CGuildLearningLayer::kNameTag));
}

TEST_F(LearningTest, AGuildChangeKeepsShowingWhatTheChosenSkillsNextStepNeeds) {
    stl::shared_ptr<Tessarine::QMGuild> guild = joinGuild(2);
    // A2 in a level-2 guild makes the two candidate numbers differ: A's row with cap 3 asks for
    // guild level 3, while the guild's own level is 2.
    setSkills({kSkillA2, kSkillB1, kSkillC1});
    CGuildLearningLayer* academy = makeAcademy();
    ASSERT_NE(nullptr, academy);
    academy->setVisible(true);
    EXPECT_EQ("3", text(academy, CGuildLearningLayer::kGuildLevelTag)) << "A's third level needs 3";
    academy->UpdateGuildInfo();
    EXPECT_EQ("3", text(academy, CGuildLearningLayer::kGuildLevelTag)) << "not the guild's own 2";

    // The skill grown to the cap of its rows: the guild's own level stands there.
    guild->Lev = 4;
    setSkills({kSkillA3, kSkillB1, kSkillC1});
    academy->UpdateGuildInfo();
    EXPECT_EQ("4", text(academy, CGuildLearningLayer::kGuildLevelTag));
}

TEST_F(LearningTest, TheServersSkillChangeRefreshesThatIcon) {
    joinGuild(2);
    setSkills({kSkillA1, kSkillB1, kSkillC1}, {90, 0, 0});
    CGuildLearningLayer* academy = makeAcademy();
    ASSERT_NE(nullptr, academy);
    academy->setVisible(true);
    stl::shared_ptr<Tessarine::QMGuild> guild = subject->GetGuild();
    // Record, id and progress are changed together, as setSkills fills them, and directly in the
    // slot. The icon and labels follow only through UpdateSkillInfo with that slot's index.
    guild->skills[0].record = Skill(kSkillA2);
    guild->skills[0].skill = Skill(kSkillA2)->Guid;
    guild->skills[0].nCur = 5;
    academy->UpdateSkillInfo(0);
    // Pointers are compared: the icon has to hold the very record the slot was given. The 5/300
    // below pairs the slot's new progress with what A2 needs for its next level.
    EXPECT_EQ(Skill(kSkillA2), academy->getIcon(0)->getSkill());
    EXPECT_EQ("2", text(academy, CGuildLearningLayer::kLevelTag));
    EXPECT_EQ("5/300", text(academy, CGuildLearningLayer::kExpTag));

    // Another icon changes without touching the chosen details.
    guild->skills[1].record = Skill(kSkillB2);
    academy->UpdateSkillInfo(1);
    EXPECT_EQ(Skill(kSkillB2), academy->getIcon(1)->getSkill());
    EXPECT_EQ("2", text(academy, CGuildLearningLayer::kLevelTag));
    academy->UpdateSkillInfo(3);  // past the guild's skills: nothing
    EXPECT_EQ(3u, academy->getScroll()->getUnitCounts());
}

TEST_F(LearningTest, NoAcademyWithoutAGuildOrAPart) {
    // Has to come before joinGuild, while the hero still has no guild.
    EXPECT_EQ(nullptr, makeAcademy()) << "no guild";
    joinGuild(1);
    setSkills({kSkillA1, kSkillB1, kSkillC1});
    const std::string bundled = std::string(TESSARINE_BUNDLE_DIR) + "/" + CGuildLearningLayer::kLayoutPath;
    // Each round takes one tag away from the layout by renumbering it to 99999, and the build must
    // then give null. The pattern includes the attribute name and both quotes, so it cannot match
    // inside a longer number.
    for (const char* tag : {"t=\"1001\"", "t=\"1009\"", "t=\"1017\""}) {
        const std::string path = editedLayout(bundled, {{tag, "t=\"99999\""}}, "academy_without_part.xml");
        EXPECT_EQ(nullptr, build<CGuildLearningLayer>(path)) << "without " << tag;
    }
    // The next level's level label may be missing.
    const std::string path = editedLayout(bundled, {{"t=\"1019\"", "t=\"99999\""}}, "academy_no_1019.xml");
    EXPECT_NE(nullptr, build<CGuildLearningLayer>(path));
}

// ---- the material donation ----

TEST_F(LearningTest, TheDonationDialogShowsRowsThreeToFive) {
    joinGuild(2);
    setSkills({kSkillA1, kSkillB1, kSkillC1});
    CGuildLearningLayer* academy = makeAcademy();
    ASSERT_NE(nullptr, academy);
    academy->setVisible(true);
    ASSERT_TRUE(press(academy, "btnContribution"));
    GuildContributionLayer* dialog = academy->getContributionLayer();
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(academy, dialog->getParent());
    // Node tag n shows offering row n + 1: node 2 is row 3, stored as 10, -20000, 10. The sign of
    // the stored price picks the currency, negative for copper and positive for gold, and the
    // label shows the amount without it.
    const struct {
        int node;
        const char* label;
        const char* price;
    } rows[] = {{2, "增加10点仙材获得10点贡献值", "20000"},
                {3, "增加20点仙材获得20点贡献值", "50000"},
                {4, "增加50点仙材获得50点贡献值", "30"}};
    for (const auto& row : rows) {
        cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(dialog, row.node);
        EXPECT_EQ(row.label, text(node, GuildContributionLayer::kOfferingLabelTag));
        // The price text is not on the price node itself but on its child with tag 1.
        EXPECT_EQ(row.price, text(NodeUtil::getDeepChildByTag(node, GuildContributionLayer::kOfferingPriceTag), 1));
    }
    // A second tap shows the same dialog.
    dialog->keyBackClicked();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(press(academy, "btnContribution"));
    EXPECT_EQ(dialog, academy->getContributionLayer());
}

TEST_F(LearningTest, DonatingSendsTheOfferingAndTheSkillChosenAtTheTap) {
    joinGuild(2);
    setSkills({kSkillA1, kSkillB1, kSkillC1});
    CGuildLearningLayer* academy = makeAcademy();
    ASSERT_NE(nullptr, academy);
    academy->setVisible(true);
    ASSERT_TRUE(press(academy, "btnContribution"));
    GuildContributionLayer* dialog = academy->getContributionLayer();
    ASSERT_NE(nullptr, dialog);
    // Drops whatever was sent while the layers were built and opened, because the comparisons
    // below are for the exact list of frames.
    takeFrames();
    ASSERT_TRUE(press(dialog, "btnContribution0"));
    // The two integers are the offering's row and the skill's index. Button 0 stands for row 3 and
    // button 2 for row 5, so the buttons count from the third row on.
    EXPECT_EQ(Frames{IntIntFrame(198, 3, 0)}, takeFrames());

    // The dialog was opened while skill 0 was chosen and stays open here. The next frame carries
    // 1, so the index is taken at the tap and not when the dialog opened.
    click(academy->getIcon(1));
    ASSERT_TRUE(press(dialog, "btnContribution2"));
    EXPECT_EQ(Frames{IntIntFrame(198, 5, 1)}, takeFrames());
    EXPECT_EQ(1u, dialog->getSkillIndex());
}

TEST_F(LearningTest, EachRefusalOfADonationSaysWhy) {
    // The guild's level decides which of A's rows are reached: at level 1 those with caps 1 and 2.
    // A2 already stands at cap 2 and the row with cap 3 asks for level 3, hence the 3 in the "too
    // low" message. At level 3 that row is reached, but A3 stands at its cap and no row follows.
    const struct {
        const char* what;
        int level;  // -1: no guild
        unsigned int skill;
        // The short cases are one unit under the price: 19999 copper against 20000 for button 0,
        // and 29 gold against 30 for button 2. The other currency is plentiful, so the box must
        // name the right one.
        int gold, copper;
        const char* button;
        // Null when the refusal comes as a message box instead; the text to look for is then in
        // the last field.
        const char* toast;
        const char* box;
    } cases[] = {
        {"no guild", -1, kSkillA1, 1000, 100000, "btnContribution0", "你还未加入任何宗门", ""},
        {"academy closed", 0, kSkillA1, 1000, 100000, "btnContribution0", "你还未开启宗门书院", ""},
        // The dialog alone donates to skill 0 (family A): its last level is past
        // every row a level-2 guild reaches.
        {"no row", 2, kSkillA3, 1000, 100000, "btnContribution0", "此技能没达到升级条件", ""},
        {"guild too low", 1, kSkillA2, 1000, 100000, "btnContribution0", "宗门等级达到3等级后才可捐献", ""},
        {"last level", 3, kSkillA3, 1000, 100000, "btnContribution0", "宗门技能已经达到最高级", ""},
        {"copper short", 2, kSkillA1, 1000, 19999, "btnContribution0", nullptr, "铜币不足"},
        {"gold short", 2, kSkillA1, 29, 100000, "btnContribution2", nullptr, "元宝不足"},
    };
    for (const auto& c : cases) {
        if (c.level >= 0) {
            joinGuild(c.level);
            setSkills({c.skill, kSkillB1, kSkillC1});
        } else {
            leaveGuild();
        }
        setMoney(c.gold, c.copper);
        GuildContributionLayer* dialog = build<GuildContributionLayer>(GuildContributionLayer::kLayoutPath);
        ASSERT_NE(nullptr, dialog);
        clearToasts();
        // Emptied after the build and before the press, so a frame found afterwards can only come
        // from the donation.
        takeFrames();
        ASSERT_TRUE(press(dialog, c.button));
        EXPECT_TRUE(takeFrames().empty()) << c.what;
        if (c.toast)
            EXPECT_EQ(std::vector<std::string>{c.toast}, toasts()) << c.what;
        else
            EXPECT_NE(std::string::npos, boxText().find(c.box)) << c.what << ": " << boxText();
        // The box sits on the scene and not on the dialog, so it would still be there for the next
        // case, whose boxText could then find the old words.
        if (Tessarine::MessageLayer* shown = box()) shown->removeFromParentAndCleanup(true);
    }
}

TEST_F(LearningTest, AMemberAtTheContributionCapIsWarnedAndStillDonates) {
    stl::shared_ptr<Tessarine::QMGuild> guild = joinGuild(2);
    setSkills({kSkillA1, kSkillB1, kSkillC1});
    ASSERT_FALSE(guild->members.empty());
    // 100000 is the point at which the warning appears. Unlike the refusals above, it does not
    // stop the donation: the frame for row 4 still goes out, and the toast says that only the
    // guild gains from it.
    guild->members[0].contribution = 100000;  // the hero joined first
    GuildContributionLayer* dialog = build<GuildContributionLayer>(GuildContributionLayer::kLayoutPath);
    ASSERT_NE(nullptr, dialog);
    takeFrames();
    ASSERT_TRUE(press(dialog, "btnContribution1"));
    EXPECT_EQ(Frames{IntIntFrame(198, 4, 0)}, takeFrames());
    EXPECT_EQ(std::vector<std::string>{"你的贡献值已达到最大，将只增加宗门经验而不增加个人贡献值"}, toasts());
}

// ---- picture ----

class LearningRender : public LearningTest {
protected:
    // Asks the base fixture for offscreen drawing; the rest of the setup is the same as for the
    // other tests.
    bool offscreen() const override { return true; }
};

TEST_F(LearningRender, TheAcademyWithTheDonationDialog) {
    joinGuild(2);
    setSkills({kSkillA2, kSkillB1, kSkillC1}, {120, 30, 0});
    CGuildLearningLayer* academy = makeAcademy();
    ASSERT_NE(nullptr, academy);
    academy->setVisible(true);
    // Pictures are delivered both before and after ten frames, a third of a second in all, so that
    // those first asked for while drawing can also arrive before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    // Checks only that the file was written. The picture is compared with nothing, so a change in
    // looks has to be judged by eye.
    EXPECT_TRUE(renderer.saveScreenshot("LearningRender", "academy"));

    // The dialog opens over the academy already on screen, so the second picture shows both.
    ASSERT_TRUE(press(academy, "btnContribution"));
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("LearningRender", "donation"));
}

}  // namespace guildlearninglayer_test
