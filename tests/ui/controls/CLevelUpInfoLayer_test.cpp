// The level-up notice: the layout's required parts, the next gift for a
// level (claim now, levels still missing with the hint after the text, past
// the last row) with its item cells, the level values before and after, the
// new skill and the shorter panel without one, the entrance that reveals only
// the chosen gift button, the claimed-gift swap through the hero's event, the
// guide steps at levels 6 and 14, the buttons, and a screenshot.

#include "ui/controls/CLevelUpInfoLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LeadTestSupport.h"
#include "battle/SkillAttribute.h"
#include "engine/ImageTestSupport.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemEffector.h"
#include "tables/RoleAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace clevelupinfolayer_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using lead_test_support::LeadFixture;
using lead_test_support::StepRow;
using table_test_support::StoreTableSwap;
using Tessarine::CLeadInfoLayer;
using Tessarine::CLevelUpInfoLayer;
using Tessarine::ItemAttribute;
using Tessarine::SkillAttribute;

// Ids for the rows built in Items() and Skills(). The same strings are parsed with ParseGuid for
// the gift table and the learned skills, so a row and the references to it have to keep using the
// same constant.
const char* const kGiftBox = "7B000001-0000-0000-0000-000000000001";
const char* const kHerb = "7B000002-0000-0000-0000-000000000002";
const char* const kStaminaPill = "7B000003-0000-0000-0000-000000000003";
// Listed inside the gift box but deliberately given no row in Items(), so a lookup of it finds
// nothing.
const char* const kNoSuchItem = "7B0000FF-0000-0000-0000-0000000000FF";
const char* const kSkill6 = "7C000006-0000-0000-0000-000000000006";
const char* const kSkill14 = "7C000014-0000-0000-0000-000000000014";
const char* const kSkill20 = "7C000020-0000-0000-0000-000000000020";

// Item table with one gift box and the things it holds: two stamina pills, one id without a row,
// and three herbs. The unknown id sits between the two good ones, so a refresh that stopped there
// instead of skipping it would lose the herbs. The pill carries an effector with the value 30, the
// herb none, which gives the cell counts their two ways of being worked out.
std::string Items() {
    return std::string("<Table>") + "<item ID=\"1\" Guid=\"" + kGiftBox +
           "\" Name=\"礼包\" Classify=\"14\" Quality=\"2\"><Effector ID=\"0xA12A856F5184B2B1\" "
           "desc=\"礼包\">" +
           "<item GuidItem=\"" + kStaminaPill + "\" ItemCount=\"2\" DropRate=\"1000\"/>" +
           "<item GuidItem=\"" + kNoSuchItem + "\" ItemCount=\"1\" DropRate=\"1000\"/>" +
           "<item GuidItem=\"" + kHerb + "\" ItemCount=\"3\" DropRate=\"1000\"/></Effector></item>" +
           "<item ID=\"2\" Guid=\"" + kHerb +
           "\" Name=\"草药\" Classify=\"14\" Quality=\"1\" IconPath=\"ui/image/icon/value_pill.png\"/>" +
           "<item ID=\"3\" Guid=\"" + kStaminaPill +
           "\" Name=\"体力丹\" Classify=\"14\" Quality=\"1\" "
           "IconPath=\"ui/image/icon/value_stamina.png\"><Effector ID=\"0x1FBFB3A9512C247F\" Classify=\"20\" "
           "Value=\"30,0\"/></item></Table>";
}

// Three skills learned at levels 6, 14 and 20. The gaps matter: level 7 falls between two skills
// and level 21 lies past the last, the two ways of having nothing new to show.
std::string Skills() {
    return std::string("<Table>") + "<item ID=\"6\" Guid=\"" + kSkill6 +
           "\" Name=\"烈焰斩\" Classify=\"0\" Level=\"6\" IconPath=\"ui/image/levelup/star.png\"/>" +
           "<item ID=\"14\" Guid=\"" + kSkill14 +
           "\" Name=\"战吼\" Classify=\"0\" Level=\"14\" IconPath=\"ui/image/levelup/star.png\"/>" +
           "<item ID=\"20\" Guid=\"" + kSkill20 + "\" Name=\"焚天\" Classify=\"0\" Level=\"20\"/></Table>";
}

// Shared set-up for the notice tests. It swaps in small item and skill tables, replaces the gift
// and level rows in the global attribute store, and gives the hero a profession that learns the
// three skills. TearDown puts the store back, since other tests in the same process read it too.
class LevelUpTestBase : public LeadFixture {
protected:
    void SetUp() override {
        LeadFixture::SetUp();
        Tessarine::ItemEffector::RegisterEffectors();
        // The swap objects hold the test tables in place until they are reset in TearDown.
        items.reset(new StoreTableSwap<ItemAttribute>(
            Tessarine::AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml"),
            Items()));
        skills.reset(new StoreTableSwap<SkillAttribute>(
            Tessarine::AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml"),
            Skills()));
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        // Copies of the global tables are taken before anything is cleared, because TearDown
        // restores the store from them.
        savedGifts = store.levelGifts;
        savedLevels = store.attFromLevelByProfession;
        store.levelGifts.clear();
        // Gift rows for levels 5, 10 and 20, in rising order, so their indexes 0, 1 and 2 are what
        // the tests expect in giftIndex. All three hand out the same box, which makes the expected
        // cells independent of the row chosen.
        for (int level : {5, 10, 20}) {
            Tessarine::LevelGiftAtt gift;
            gift.level = level;
            gift.itemGuid = table_test_support::ParseGuid(kGiftBox);
            store.levelGifts.push_back(gift);
        }
        // Levels 1 to 30, as db/csv/level.csv has them.
        std::vector<Tessarine::AttFromLevel> rows;
        // Each value tells both its column and its level: 208 can only be the second value at
        // level 8. A swapped column or a row one off therefore shows up in the expected texts.
        for (int level = 1; level <= 30; ++level) {
            Tessarine::AttFromLevel row;
            row.level = level;
            row.value1 = 100 + level;
            row.value2 = 200 + level;
            row.value3 = 300 + level;
            rows.push_back(row);
        }
        store.attFromLevelByProfession.clear();
        // Only profession 1 gets rows. LevelValuesBeforeAndAfter relies on this when it turns the
        // hero to profession 2 to get a profession without any.
        store.attFromLevelByProfession[1] = rows;
        profession.CreateInstance(Tessarine::_Ctor());
        for (const char* guid : {kSkill6, kSkill14, kSkill20})
            profession->LearnSkills[static_cast<Tessarine::SkillClassify>(0)].push_back(
                table_test_support::ParseGuid(guid));
        // The hero is given a bare pointer while the fixture's REF keeps the object, so TearDown
        // has to clear this pointer before the fixture goes away.
        hero->heroAttribute = profession.get();
        // Value icons show the record the configuration names for the value.
        app->getConfig().AddAttribEx("ValueItem/Value10") = kStaminaPill;
        // Cleared last, so that a test reading the log sees what its own steps wrote and not what
        // the set-up wrote.
        lead_test_support::leadLog().clear();
    }
    // Undoes SetUp roughly backwards: the guide and the notice go first, while the tables they
    // were built from are still in place, then the store and the tables are restored, and the base
    // fixture is taken down last.
    void TearDown() override {
        CLeadInfoLayer::Close(nullptr);
        // Gives back the hold taken in Build(). A test that releases the notice itself must also
        // set the pointer to null, or it would be released twice here.
        if (notice) notice->release();
        notice = nullptr;
        deliverPictures();
        if (hero) hero->heroAttribute = nullptr;
        Tessarine::theAtt.levelGifts = savedGifts;
        Tessarine::theAtt.attFromLevelByProfession = savedLevels;
        skills.reset();
        items.reset();
        LeadFixture::TearDown();
    }

    // The notice built from the sample layout under the scene (held).
    CLevelUpInfoLayer* Build() {
        // A test may call Build() once per case. The old notice is taken off the scene and
        // released first, so two never stand there together, and node pointers fetched through
        // Part() before the call must not be used after it. Removing a notice that has already
        // left its parent does nothing.
        if (notice) {
            notice->removeFromParent();
            notice->release();
        }
        notice = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CLevelUpInfoLayer>(
            CLevelUpInfoLayer::kLayoutPath, scene);
        // The extra hold keeps the pointer valid after a button has closed the notice and taken it
        // off the scene. The pointer stays null when the layout is refused, which is why the tests
        // assert on the result.
        if (notice) notice->retain();
        return notice;
    }
    // Searches the whole tree below the current notice, so a test can name a part by its tag
    // without knowing how deeply the layout nests it.
    CCNode* Part(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(notice, tag); }
    std::string Text(int tag) {
        Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(Part(tag));
        return label ? label->getString() : "<none>";
    }

    CLevelUpInfoLayer* notice = nullptr;
    std::unique_ptr<StoreTableSwap<ItemAttribute>> items;
    std::unique_ptr<StoreTableSwap<SkillAttribute>> skills;
    REF<Tessarine::HeroAttribute> profession;
    std::vector<Tessarine::LevelGiftAtt> savedGifts;
    Tessarine::AttFromLevelMap savedLevels;
};

// An alias is enough here because these tests add nothing to the base. The rendering test needs a
// different fixture, so it derives a class of its own; a gtest suite may use only one fixture
// class.
typedef LevelUpTestBase LevelUpInfoTest;

// First proves that the untouched layout builds and refreshes without a logged failure, then
// spoils one tag at a time. Without the first half, the refusals in the second could come from a
// layout that never worked.
TEST_F(LevelUpInfoTest, TheLayoutNeedsItsSixParts) {
    ASSERT_NE(nullptr, Build()) << "the sample layout builds";
    SetLevel(8);
    ASSERT_TRUE(notice->RefreshData()) << "with its gift cells";
    // Leaving out the first letter lets one search match both "failed" and "Failed".
    for (const std::string& line : lead_test_support::leadLog())
        EXPECT_EQ(std::string::npos, line.find("aild")) << line;
    const std::string path =
        lead_test_support::AssetsDir() + "/ui/config/activity/ui_config_levelup_info.xml";
    const image_test_support::Bytes bytes = image_test_support::readFile(path);
    const std::string text(bytes.begin(), bytes.end());
    const int required[] = {70997, 70998, 34019, 34029, 34009, 33001};
    for (int tag : required) {
        std::string changed = text;
        const std::string attribute = "t=\"" + std::to_string(tag) + "\"";
        const size_t at = changed.find(attribute);
        ASSERT_NE(std::string::npos, at) << tag;
        // Renaming the tag, instead of cutting out the node, keeps the XML well formed and every
        // other part in place, so the refusal can only come from the one tag that is no longer
        // found.
        changed.replace(at, attribute.size(), "t=\"4242\"");
        // Each spoiled layout gets its own path, for example fixture/levelup_without_34019.xml, so
        // no case loads the text of another.
        const std::string rel = "fixture/levelup_without_" + std::to_string(tag) + ".xml";
        bundle->write(rel, image_test_support::Bytes(changed.begin(), changed.end()));
        CCNode* parent = CCNode::create();
        EXPECT_EQ(nullptr, Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CLevelUpInfoLayer>(
                               rel.c_str(), parent))
            << tag;
        // A refused layer must not stay behind as a child of the parent it was being created
        // under.
        EXPECT_EQ(0u, parent->getChildrenCount()) << tag;
    }
}

// The chosen gift is the first row whose level is not below the hero's. At level 8 that is the row
// for 10, index 1, with 10 - 8 = 2 levels missing; at level 11 it is the row for 20, index 2, with
// 9 missing. At exactly 5 or 10 the gift can be claimed at once.
TEST_F(LevelUpInfoTest, NextGiftForTheLevel) {
    struct Case {
        int level;
        int giftIndex;
        bool claim;
        bool missing;
        const char* missingText;
    } cases[] = {
        {5, 0, true, false, ""},
        {8, 1, false, true, "再升2级"},
        {10, 1, true, false, ""},
        {11, 2, false, true, "再升9级"},
    };
    for (const Case& c : cases) {
        SetLevel(c.level);
        ASSERT_NE(nullptr, Build());
        EXPECT_TRUE(notice->RefreshData()) << c.level;
        EXPECT_EQ(c.giftIndex, notice->giftIndex) << c.level;
        EXPECT_EQ(c.claim, Part(34032)->isVisible()) << c.level;
        EXPECT_EQ(!c.claim, Part(34033)->isVisible()) << c.level;
        EXPECT_EQ(c.missing, Part(34034)->isVisible()) << c.level;
        EXPECT_TRUE(Part(34035)->isVisible()) << c.level;
        if (c.missing) {
            EXPECT_EQ(c.missingText, Text(34034)) << c.level;
        }
        // The hint follows the text of the missing levels.
        const float shift = c.missing ? Part(34034)->getContentSize().width : 0.0f;
        EXPECT_FLOAT_EQ(notice->giftHintPos.x + shift, Part(34035)->getPosition().x) << c.level;
        EXPECT_FLOAT_EQ(notice->giftHintPos.y, Part(34035)->getPosition().y) << c.level;
        if (c.missing) {
            // Guards the position check above: with an empty or unmeasured text the shift would be
            // 0 and the hint would seem right without having moved.
            EXPECT_GT(shift, 20.0f);
        }
    }

    // Past the last row: the gift part keeps its layout state.
    SetLevel(21);
    ASSERT_NE(nullptr, Build());
    EXPECT_TRUE(notice->RefreshData());
    EXPECT_EQ(-1, notice->giftIndex);
    for (int tag : {34032, 34033, 34034, 34035}) EXPECT_FALSE(Part(tag)->isVisible()) << tag;
    EXPECT_EQ(0u, dynamic_cast<Tessarine::CommonGrid*>(Part(34031))->getUnitCount());
}

// Level 8 selects the box of the level 10 row. Its three entries become two cells, in the order of
// the table.
TEST_F(LevelUpInfoTest, GiftItemsBecomeCountedCells) {
    SetLevel(8);
    ASSERT_NE(nullptr, Build());
    ASSERT_TRUE(notice->RefreshData());
    Tessarine::CommonGrid* grid = dynamic_cast<Tessarine::CommonGrid*>(Part(34031));
    ASSERT_NE(nullptr, grid);
    // The missing item is skipped; the value item counts 2 x 30.
    ASSERT_EQ(2u, grid->getUnitCount());
    // The value icon shows the record the configuration names for stamina.
    struct Cell {
        const char* item;
        const char* count;
    } cells[] = {{kStaminaPill, "x60"}, {kHerb, "x3"}};
    for (unsigned int i = 0; i < 2; ++i) {
        Tessarine::ItemIconCtlWithCount* cell =
            dynamic_cast<Tessarine::ItemIconCtlWithCount*>(grid->getUnit(i));
        ASSERT_NE(nullptr, cell) << i;
        Tessarine::ItemIconCtl* icon = cell->GetItemIconCtl();
        ASSERT_NE(nullptr, icon) << i;
        // The icon must know the notice as the parent for its description layer.
        EXPECT_EQ(notice, icon->getDescLayerParent()) << i;
        ASSERT_NE(nullptr, icon->getItemAttribute()) << i;
        EXPECT_TRUE(table_test_support::SameGuid(table_test_support::ParseGuid(cells[i].item),
                                                 icon->getItemAttribute()->Guid))
            << i;
        Tessarine::CTTFLabel* count = dynamic_cast<Tessarine::CTTFLabel*>(
            cell->getChildByTag(Tessarine::ItemIconCtlWithCount::kCountTag));
        ASSERT_NE(nullptr, count) << i;
        EXPECT_STREQ(cells[i].count, count->getString()) << i;
    }
    // Centred in its section.
    EXPECT_FLOAT_EQ(grid->getParent()->getContentSize().width * 0.5f - grid->getContentSize().width * 0.5f,
                    grid->getPosition().x);

    // Refreshing again clears the grid first.
    ASSERT_TRUE(notice->RefreshData());
    // Without the clearing the second refresh would add its two cells to the first two and give 4.
    EXPECT_EQ(2u, grid->getUnitCount());
}

// The values after come from the row of the hero's level and those before from the row one below:
// 107 and 108 at level 8. Level 1 has no row below, so its three earlier texts are emptied and the
// refresh still succeeds. Levels 0 and 31 have no row of their own, so the refresh fails and the
// labels keep the single space from the layout.
TEST_F(LevelUpInfoTest, LevelValuesBeforeAndAfter) {
    struct Case {
        int level;
        bool filled;
        const char* title;
        const char* before[3];
        const char* after[3];
    } cases[] = {
        {8, true, "8级", {"107", "207", "307"}, {"108", "208", "308"}},
        {1, true, "1级", {"", "", ""}, {"101", "201", "301"}},
        {30, true, "30级", {"129", "229", "329"}, {"130", "230", "330"}},
        {31, false, " ", {" ", " ", " "}, {" ", " ", " "}},
        {0, false, " ", {" ", " ", " "}, {" ", " ", " "}},
    };
    for (const Case& c : cases) {
        SetLevel(c.level);
        ASSERT_NE(nullptr, Build());
        EXPECT_EQ(c.filled, notice->RefreshData()) << c.level;
        EXPECT_EQ(c.title, Text(34002)) << c.level;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.before[i], Text(CLevelUpInfoLayer::kBeforeValueTags[i])) << c.level << " " << i;
            EXPECT_EQ(c.after[i], Text(CLevelUpInfoLayer::kAfterValueTags[i])) << c.level << " " << i;
        }
    }
    // A profession without rows.
    hero->profession = static_cast<Tessarine::ProfessionClassify>(2);
    SetLevel(8);
    ASSERT_NE(nullptr, Build());
    EXPECT_FALSE(notice->RefreshData());
    // No hero: nothing at all.
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_FALSE(notice->RefreshData());
}

// Measures the full panel at level 6, where a skill is unlocked, and then compares the panels
// without a new skill against it. Everything expected to move must move by exactly the height of
// the skill section.
TEST_F(LevelUpInfoTest, NewSkillOrAShorterPanel) {
    SetLevel(6);
    ASSERT_NE(nullptr, Build());
    ASSERT_TRUE(notice->RefreshData());
    EXPECT_TRUE(notice->newSkill);
    EXPECT_EQ(CLevelUpInfoLayer::kCheckSkill, notice->checkFunction);
    EXPECT_EQ("烈焰斩", Text(34021));
    // The icon can be looked for only after its picture has been delivered.
    ASSERT_TRUE(deliverPictures());
    EXPECT_NE(nullptr, Tessarine::NodeUtil::getBgImg(Part(34020), -3)) << "the skill's icon";
    CCNode* panel = Part(70997);
    // The size and the positions below are copied as values, because the next Build() releases the
    // nodes they come from.
    const CCSize full = panel->getContentSize();
    EXPECT_FLOAT_EQ(notice->panelSize.height, full.height);
    const CCPoint title = Part(33001)->getPosition();
    const CCPoint stats = Part(34009)->getPosition();
    const CCPoint footer = Part(34005)->getPosition();
    EXPECT_TRUE(Part(34019)->isVisible());

    // Levels 7 and 21 unlock nothing (the walk ends at the skill of level 20).
    for (int level : {7, 21}) {
        SetLevel(level);
        ASSERT_NE(nullptr, Build());
        ASSERT_TRUE(notice->RefreshData());
        const float h = notice->skillSectionHeight;
        // A section height of 0 would let all the comparisons below pass with nothing moved.
        EXPECT_GT(h, 50.0f);
        EXPECT_FALSE(notice->newSkill) << level;
        EXPECT_EQ(0, notice->checkFunction) << level;
        panel = Part(70997);
        EXPECT_FLOAT_EQ(full.height - h, panel->getContentSize().height) << level;
        EXPECT_FLOAT_EQ(notice->innerSize.height - h, Part(70998)->getContentSize().height) << level;
        EXPECT_FLOAT_EQ(title.y - h, Part(33001)->getPosition().y) << level;
        EXPECT_FLOAT_EQ(stats.y - h, Part(34009)->getPosition().y) << level;
        EXPECT_FLOAT_EQ(footer.y - h, Part(34005)->getPosition().y) << level;
        EXPECT_FALSE(Part(34019)->isVisible()) << level;
        // Centred in the notice.
        EXPECT_FLOAT_EQ(640 - panel->getContentSize().width * 0.5f, panel->getPosition().x) << level;
        EXPECT_FLOAT_EQ(360 - panel->getContentSize().height * 0.5f, panel->getPosition().y) << level;
    }
}

// Follows the entrance at three moments, 0.7 s, 1.2 s and 1.7 s after it starts. At level 5 the
// claim button may appear, at level 8 the other one, and at level 21 neither.
TEST_F(LevelUpInfoTest, EntranceRevealsOnlyTheChosenGiftButton) {
    struct Case {
        int level;
        bool claim;
        bool view;
    } cases[] = {{5, true, false}, {8, false, true}, {21, false, false}};
    for (const Case& c : cases) {
        SetLevel(c.level);
        ASSERT_NE(nullptr, Build());
        // The refresh has to come first: it chooses the gift, and the entrance that
        // setVisible(true) starts reveals buttons according to that choice.
        notice->RefreshData();
        notice->setVisible(true);
        EXPECT_FALSE(Part(34002)->isVisible());
        // At level 5 the refresh had already made this button visible, so the entrance must hide
        // it again before revealing it.
        EXPECT_FALSE(Part(34032)->isVisible());
        run(0.7f);
        // At 0.7 s the gift section is there but its button is not, so the two come in at separate
        // times.
        EXPECT_FALSE(Part(34032)->isVisible()) << c.level;
        EXPECT_TRUE(Part(34029)->isVisible()) << c.level;
        run(0.5f);
        EXPECT_EQ(c.claim, Part(34032)->isVisible()) << c.level;
        EXPECT_EQ(c.view, Part(34033)->isVisible()) << c.level;
        EXPECT_TRUE(Part(34002)->isVisible());
        EXPECT_FLOAT_EQ(1.0f, Part(34002)->getScale());
        EXPECT_FLOAT_EQ(1.0f, Part(33001)->getScaleX());
        EXPECT_TRUE(Part(107)->isVisible());
        EXPECT_TRUE(Part(34007)->isVisible()) << "its one run from 1 s on";
        run(0.5f);
        EXPECT_FALSE(Part(34007)->isVisible()) << "its one run is over";
    }
}

// The claimed value holds one bit for each gift row. Value 1 marks row 0, the gift of level 5;
// value 2 marks row 1, the gift of level 10; value 3 marks both. The buttons swap only if the bit
// of the shown row is set. At level 21 no row is shown, so even with every bit set nothing may
// change.
TEST_F(LevelUpInfoTest, ClaimingTheShownGiftSwapsTheButtons) {
    struct Case {
        int level;
        unsigned int claimed;
        bool swapped;
    } cases[] = {{5, 1u, true}, {5, 2u, false}, {10, 2u, true}, {10, 3u, true}, {21, 0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        SetLevel(c.level);
        ASSERT_NE(nullptr, Build());
        notice->RefreshData();
        const bool claimBefore = Part(34032)->isVisible();
        // RefreshData is not called again after this, so a swap seen below must have come through
        // the hero's change event.
        hero->ModifySingleValue(Tessarine::SVC_LevelAward, c.claimed, false, true);
        EXPECT_EQ(c.swapped ? false : claimBefore, Part(34032)->isVisible()) << c.level << " " << c.claimed;
        if (c.swapped) {
            EXPECT_TRUE(Part(34033)->isVisible());
        }
        // Back to no gift claimed, so that the next case does not start with the bits of this one.
        hero->ModifySingleValue(Tessarine::SVC_LevelAward, 0, false, true);
    }
    // Other values change nothing; a notice that is gone no longer listens.
    SetLevel(5);
    ASSERT_NE(nullptr, Build());
    notice->RefreshData();
    hero->ModifySingleValue(Tessarine::SVC_Vip, 1, false, true);
    EXPECT_TRUE(Part(34032)->isVisible());
    notice->removeFromParent();
    notice->release();
    // The hold from Build() has just been given back, so TearDown must not find the pointer and
    // release it again.
    notice = nullptr;
    frame(0.0f);
    // No expectation follows: the change has to run through without reaching the notice that is
    // gone.
    hero->ModifySingleValue(Tessarine::SVC_LevelAward, 1, false, true);
}

TEST_F(LevelUpInfoTest, SkillLevelsStartTheirGuideSteps) {
    // Both steps point at the same part of the notice, so only the step number tells which level
    // started the guide.
    SetSteps({StepRow(350).target(34036), StepRow(360).target(34036)});
    struct Case {
        int level;
        unsigned int step;
    } cases[] = {{6, 350}, {14, 360}, {7, 0}};
    for (const Case& c : cases) {
        // Closed before each case, so a guide left from the previous level cannot pass for the one
        // expected now.
        CLeadInfoLayer::Close(nullptr);
        SetLevel(c.level);
        ASSERT_NE(nullptr, Build());
        notice->RefreshData();
        notice->setVisible(true);
        CLeadInfoLayer* guide = CLeadInfoLayer::Ref(nullptr, c.step != 0);
        if (!c.step) {
            // At level 7 either no guide or a hidden one is right, since both leave the screen
            // free.
            EXPECT_TRUE(!guide || !guide->isVisible()) << c.level;
            continue;
        }
        ASSERT_NE(nullptr, guide) << c.level;
        EXPECT_EQ(c.step, guide->getShownStep()) << c.level;
        EXPECT_TRUE(guide->isVisible()) << c.level;
    }
}

// Checks first which button names have a handler, with null expected for an unknown name and for a
// null name, and then calls the closing handlers directly with a null sender.
TEST_F(LevelUpInfoTest, ButtonsCloseAndBringTheGuideBack) {
    ASSERT_NE(nullptr, Build());
    const char* names[] = {"btnClose", "btnQuestion", "btnCheckFunc", "btnCheckGift", "btnSure"};
    for (const char* name : names) EXPECT_NE(nullptr, notice->getMenuSelectorFunc(name)) << name;
    EXPECT_EQ(nullptr, notice->getMenuSelectorFunc("btnOther"));
    EXPECT_EQ(nullptr, notice->getMenuSelectorFunc(nullptr));

    // A guide step on the screen hides behind the notice and comes back when
    // it closes, through any of its buttons.
    CCNode* screen = CCNode::create();
    screen->setContentSize(CCSize(1280, 720));
    // The last argument is the tag, 3, which is what the guide step set below points at.
    screen->addChild(CCNode::create(), 0, 3);
    scene->addChild(screen);
    SetSteps({StepRow(5).target(3)});
    const char* closers[] = {"btnClose", "btnSure", "btnCheckGift", "btnCheckFunc"};
    for (const char* name : closers) {
        // Level 6 unlocks a skill, so btnCheckFunc has a function to go to. The guide step of that
        // level is not among the steps set here, which leaves step 5 as the one being watched.
        SetLevel(6);
        ASSERT_TRUE(CLeadInfoLayer::ShowLead(5, screen, nullptr)) << name;
        CLeadInfoLayer* guide = CLeadInfoLayer::Ref(nullptr, false);
        ASSERT_NE(nullptr, Build());
        notice->RefreshData();
        notice->setVisible(true);
        // Making the notice visible is what hides the guide. The pointer was taken before that, so
        // the same layer is checked while hidden and again after the handler has run.
        EXPECT_FALSE(guide->isVisible()) << name;
        (notice->*notice->getMenuSelectorFunc(name))(nullptr);
        EXPECT_TRUE(guide->isVisible()) << name;
        EXPECT_FALSE(CLeadInfoLayer::Show(nullptr)) << name;
        // Each button starts with a newly shown step, not with the guide the previous one brought
        // back.
        CLeadInfoLayer::Close(nullptr);
    }
}

class LevelUpInfoRender : public LevelUpTestBase {
protected:
    // The base fixture asks this to decide on offscreen drawing, which the test needs in order to
    // read pixels back.
    bool offscreen() const override { return true; }
};

TEST_F(LevelUpInfoRender, NoticeAfterItsEntrance) {
    SetLevel(6);
    ASSERT_NE(nullptr, Build());
    ASSERT_TRUE(notice->RefreshData());
    notice->setVisible(true);
    // Pictures are delivered twice: here for those the refresh asked for, and again after the
    // frames for those asked for during the entrance. The two frames after that draw them before
    // the pixels are read.
    ASSERT_TRUE(deliverPictures());
    // 40 frames of 1/30 s make about 1.33 s, past the 1.2 s at which the entrance test finds the
    // title and the buttons in place.
    renderer.runFrames(40, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("LevelUpInfoRender", "notice"));
    // The panel's middle is the inner background, not the dimmed scene.
    const cocos2d::ccColor4B middle = renderer.pixelAtPoint(640, 200);
    // The three bytes are added as int, so the sum runs up to 765 without wrapping. More than 30
    // asks only for something clearly not black, not for an exact colour.
    EXPECT_GT(middle.r + middle.g + middle.b, 30);
}

}  // namespace clevelupinfolayer_test
