// The skill screen's description panel: this level's and the next level's
// values in columns that close up over missing values, the last level, the
// requirements of the next level (or of learning) with their colours, the
// item row, the empty panel, the requirements moved onto the active page,
// and a screenshot.

#include "ui/screens/hero/SkillLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkillTestSupport.h"
#include "cocos2d/CCLabelTTF.h"
#include "tables/CsvTables.h"
#include "tables/GlobalTables.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/hero/SkillPages.h"

namespace skilllayerdesc_test {

using namespace skill_test_support;
using Tessarine::CSkillLayer;
using Tessarine::NodeUtil::getDeepChildByTag;

// The screen with the state the panel reads set directly, so the panel is
// seen apart from the grid and the tabs.
class DescScreen : public CSkillLayer {
public:
    // Writes the two fields the description depends on and fills the panel at once, without
    // SetMaster, a tab switch or a grid cell. An empty master or id 0 goes the same way, which is
    // how the empty panel is reached.
    void choose(const stl::shared_ptr<Tessarine::QMHeroUnit>& master, unsigned int id) {
        m_spMaster = master;
        m_nChoosedSkillId = id;
        updateChoosedSkillDesc();
    }
    // Assigns the pointer and nothing more: the page is neither shown nor filled until the next
    // choose. A test that sets it puts nullptr back before it ends.
    void setActivePage(Tessarine::ActiveSkillsLayer* page) { m_pActivePage = page; }
};

// Builds the screen from its layout before each test and keeps its panel. The tests fill the panel
// through choose and read it back by tag. The helpers that take a root work on the panel and on
// the active page alike, because both carry the same requirement tags.
class SkillLayerDescTest : public SkillFixture {
protected:
    void SetUp() override {
        SkillFixture::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be asked for
        // here; otherwise the screen would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        screen = build<DescScreen>(CSkillLayer::kLayoutPath);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use screen and
        // panel without checking them again.
        ASSERT_NE(nullptr, screen);
        panel = getDeepChildByTag(screen, CSkillLayer::kDescPanelTag);
        ASSERT_NE(nullptr, panel);
    }
    void TearDown() override {
        // gtest runs TearDown after a failed SetUp too, so screen may still be null. Choosing with
        // an empty master makes the screen let go of the hero before the base fixture is taken
        // down.
        if (screen) screen->choose(stl::shared_ptr<Tessarine::QMHeroUnit>(), 0);
        SkillFixture::TearDown();
    }

    // Chooses for the player's own hero. Tests about another hero or no hero call screen->choose
    // themselves.
    void choose(unsigned int id) { screen->choose(hero, id); }
    cocos2d::CCNode* part(int tag) { return getDeepChildByTag(panel, tag); }
    // A panel part's text, "" when it is hidden.
    std::string seen(int tag) { return shown(panel, tag) ? text(panel, tag) : ""; }
    // The position is relative to the node's parent, so two heights can be compared only between
    // parts of the same parent.
    float y(int tag) { return part(tag)->getPositionY(); }
    // The cast gives null for an absent node as well as for one of another class. cost turns that
    // into "", while costRed dereferences it and so needs the icon to exist.
    Tessarine::IconValueCtl* icon(cocos2d::CCNode* root, int tag) {
        return dynamic_cast<Tessarine::IconValueCtl*>(getDeepChildByTag(root, tag));
    }
    // A cost icon's amount, "" when hidden.
    std::string cost(cocos2d::CCNode* root, int tag) {
        // An absent icon and a hidden one both read as "", so an expected "" means that no amount
        // is to be seen, not that the icon has an empty label.
        Tessarine::IconValueCtl* value = icon(root, tag);
        return value && value->isVisible() ? text(value, Tessarine::IconValueCtl::kLabelTag) : "";
    }
    // Matches one exact colour, (255, 20, 20). A different shade of red counts as not red, so the
    // expectations follow this value.
    static bool red(const cocos2d::ccColor3B& colour) {
        return colour.r == 255 && colour.g == 20 && colour.b == 20;
    }
    bool requireRed(cocos2d::CCNode* root) {
        return red(dynamic_cast<cocos2d::CCLabelTTF*>(getDeepChildByTag(root, CSkillLayer::kRequireLevelTag))
                       ->getColor());
    }
    // Reads the label's colour whether or not the icon is visible, so the answer means something
    // only where a cost is shown.
    bool costRed(cocos2d::CCNode* root, int tag) { return red(icon(root, tag)->valueLabel->getColor()); }
    // Searched from the screen and not from the panel, as the study button and the requirement
    // title are.
    bool upgradeShown() { return shown(screen, CSkillLayer::kUpgradeTag); }

    // Stays null until SetUp has built the screen; TearDown relies on that.
    DescScreen* screen = nullptr;
    cocos2d::CCNode* panel = nullptr;
};

// ---- this level and the next ----

TEST_F(SkillLayerDescTest, ValuesOfBothLevels) {
    // The strings are compared with seen, which gives "" for a hidden label, so "" in a row means
    // that the value must not be shown. The fields run down this level's column, then down the
    // next level's.
    struct Case {
        unsigned int id;
        const char* level;
        const char* damageMul;
        const char* damage;
        const char* mana;
        const char* cd;
        const char* nextLevel;
        const char* nextDamageMul;
        const char* nextDamage;
        // kBlade2 expects "" here because its own mana and that of kBlade3 are both 9999; kBlade1
        // goes from "5%" to "9999" and so shows the new cost.
        const char* nextMana;
        // Two rows read "1s" now and differ here: kBlade1 expects no next value, kBlade2 expects
        // "1s" again. Equal text in the two columns is therefore no reason to leave the value out.
        const char* nextCD;
        bool maxShown;
    } cases[] = {
        // A share of the mana from 10000 on; the CD in whole seconds; an
        // unchanged next CD is left out; 9999 is a plain cost, never a share.
        {kBlade1, "1", "150%", "", "5%", "1s", "2", "180%", "40", "9999", "", false},
        {kBlade2, "2", "180%", "40", "9999", "1s", "3", "210%", "60", "", "1s", false},
        // The last level: no next values, "MAX" and the highest-level note.
        {kBlade3, "3", "210%", "60", "9999", "1s", "MAX", "", "", "", "", true},
        {kRoar1, "1", "", "", "30", "20s", "2", "", "", "40", "18s", false},
        // Not learned: the record itself and its next level all the same.
        {kStorm, "1", "", "", "", "", "MAX", "", "", "", "", true},
    };
    // Only the first levels are learned, yet kBlade2 and kBlade3 are chosen below. Their rows
    // expect levels 2 and 3, so the values come from the chosen record and not from the level the
    // hero has.
    for (unsigned int id : {kBlade1, kRoar1}) learnSilently(subject(), id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        choose(c.id);
        EXPECT_EQ(c.level, seen(CSkillLayer::kLevelTag));
        EXPECT_EQ(c.damageMul, seen(CSkillLayer::kDamageMulTag));
        EXPECT_EQ(c.damage, seen(CSkillLayer::kDamageTag));
        EXPECT_EQ(c.mana, seen(CSkillLayer::kManaTag));
        EXPECT_EQ(c.cd, seen(CSkillLayer::kCDTag));
        EXPECT_EQ(c.nextLevel, seen(CSkillLayer::kNextLevelTag));
        EXPECT_EQ(c.nextDamageMul, seen(CSkillLayer::kNextDamageMulTag));
        EXPECT_EQ(c.nextDamage, seen(CSkillLayer::kNextDamageTag));
        EXPECT_EQ(c.nextMana, seen(CSkillLayer::kNextManaTag));
        EXPECT_EQ(c.nextCD, seen(CSkillLayer::kNextCDTag));
        EXPECT_EQ(c.maxShown, shown(panel, CSkillLayer::kMaxLevelTag));
        // Asked in every row of the table, with or without a next level, because no choice may
        // bring this part up.
        EXPECT_FALSE(shown(panel, CSkillLayer::kAlwaysHiddenTag));
        // The expected text is read from the table record itself, so a changed description in the
        // test table needs no change here.
        EXPECT_EQ(std::string(record(c.id)->Desc.c_str()), seen(CSkillLayer::kDescTag));
    }
}

// A learned first level that leaves "Lv1" out is learned all the same: the
// upgrade shows; an unlearned family shows none.
TEST_F(SkillLayerDescTest, AFirstLevelWithoutLv1IsLearnedAllTheSame) {
    // The table is exchanged before anything is learned or chosen, so both steps work with records
    // that leave "Lv1" out.
    useSkillTable(SkillTable(false));
    learnSilently(subject(), kBlade1);
    choose(kBlade1);
    EXPECT_TRUE(upgradeShown());
    // The counter-check: a button shown for any chosen skill would pass the first half of the
    // test.
    choose(kStorm);
    EXPECT_FALSE(upgradeShown());
}

TEST_F(SkillLayerDescTest, LabelsWithoutValueTakeNoRoom) {
    // The layout's own heights are read before the first choose, because filling the panel moves
    // the labels. Read later, they would be the places of whatever skill was shown last.
    const float row1 = y(CSkillLayer::kDamageMulTag), row2 = y(CSkillLayer::kDamageTag),
                row3 = y(CSkillLayer::kManaTag);
    const float next1 = y(CSkillLayer::kNextDamageMulTag), next2 = y(CSkillLayer::kNextDamageTag);
    // Heights grow upwards, so the first row has the largest y. If the rows did not lie in this
    // order, the comparisons below would prove nothing, hence the fatal check.
    ASSERT_GT(row1, row2);
    ASSERT_GT(row2, row3);

    // 战吼 1: no damage values, so mana and CD move up to the first two rows;
    // its next level changes only mana and CD.
    choose(kRoar1);
    EXPECT_FLOAT_EQ(row1, y(CSkillLayer::kManaTag));
    EXPECT_FLOAT_EQ(row2, y(CSkillLayer::kCDTag));
    EXPECT_FLOAT_EQ(next1, y(CSkillLayer::kNextManaTag));
    EXPECT_FLOAT_EQ(next2, y(CSkillLayer::kNextCDTag));

    // 烈焰斩 1 after it: the rows go back, mana into the empty damage row.
    choose(kBlade1);
    EXPECT_FLOAT_EQ(row1, y(CSkillLayer::kDamageMulTag));
    EXPECT_FLOAT_EQ(row2, y(CSkillLayer::kManaTag));
    EXPECT_FLOAT_EQ(row3, y(CSkillLayer::kCDTag));
    // The columns close up separately. For kBlade1 the second row holds mana on the left, where
    // damage is empty, but damage (40) on the right, where all three values above the CD are
    // present.
    EXPECT_FLOAT_EQ(next2, y(CSkillLayer::kNextDamageTag));
    // An active skill has no effect text: its holder is hidden.
    EXPECT_FALSE(part(CSkillLayer::kEffectDescTag)->getParent()->isVisible());
    EXPECT_FALSE(part(CSkillLayer::kNextEffectDescTag)->getParent()->isVisible());
}

// A passive skill's effect text fills its holder, which moves up to the
// column's top when there are no values above it.
class SkillLayerDescEffectTest : public SkillLayerDescTest {
protected:
    // The global row and the loaded flag are put in place first, so whatever the base SetUp builds
    // already finds them.
    void SetUp() override {
        // theAtt is shared by the whole test program, so the rows are copied before one is changed
        // and the copy is written back in TearDown.
        savedRows = Tessarine::theAtt.buffStateShows;
        savedLoaded = Tessarine::theAtt.isGlobalDatabaseLoaded();
        Tessarine::BuffStateShowAttribute row;
        row.key = 5;
        row.text1 = "防御";
        Tessarine::theAtt.buffStateShows[5] = row;
        Tessarine::theAtt.globalDatabaseLoaded.store(true);
        SkillLayerDescTest::SetUp();
    }
    // Undone in the reverse order of SetUp: the screen lets go of its hero while the test row is
    // still there, and the tables are restored last.
    void TearDown() override {
        SkillLayerDescTest::TearDown();
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
        Tessarine::theAtt.buffStateShows = savedRows;
    }
    // Gives the upper edge in the parent's coordinates, so that a label and a holder with
    // different anchors and heights can be compared. With y 100 and height 20, an anchor of 0.5
    // gives 110; a node that ignores its anchor is placed by its bottom edge and gives 120. Scale
    // is not taken into account.
    static float topOf(cocos2d::CCNode* node) {
        const float anchor = node->isIgnoreAnchorPointForPosition() ? 0.0f : node->getAnchorPoint().y;
        return node->getPositionY() + (1.0f - anchor) * node->getContentSize().height;
    }
    Tessarine::BuffStateShowMap savedRows;
    bool savedLoaded = false;
};

TEST_F(SkillLayerDescEffectTest, EffectTextFlowsUnderTheValues) {
    // Both tops are taken before the first choose, while the value labels still stand where the
    // layout put them.
    const float top = topOf(part(CSkillLayer::kDamageMulTag));
    const float nextTop = topOf(part(CSkillLayer::kNextDamageMulTag));
    learnSilently(subject(), kGuard1);
    choose(kGuard1);
    const std::string effect = Tessarine::QMSkillUnit::GetSkillEffectDesc(record(kGuard1)).c_str();
    // Without this check an empty effect text would equal an empty label and the comparison below
    // would pass without testing anything.
    ASSERT_FALSE(effect.empty());
    cocos2d::CCNode* holder = part(CSkillLayer::kEffectDescTag)->getParent();
    cocos2d::CCNode* nextHolder = part(CSkillLayer::kNextEffectDescTag)->getParent();
    EXPECT_EQ(effect, text(panel, CSkillLayer::kEffectDescTag));
    EXPECT_EQ(Tessarine::QMSkillUnit::GetSkillEffectDesc(record(kGuard2)).c_str(),
              text(panel, CSkillLayer::kNextEffectDescTag));
    EXPECT_TRUE(holder->isVisible());
    EXPECT_TRUE(nextHolder->isVisible());
    // Top edges are compared, not positions: the holder is taller or shorter than the value label
    // it replaces, so equal y values would not mean that they start at the same height.
    EXPECT_FLOAT_EQ(top, topOf(holder));
    EXPECT_FLOAT_EQ(nextTop, topOf(nextHolder));
}

// ---- requirements ----

TEST_F(SkillLayerDescTest, RequirementsOfTheNextLevelOrOfLearning) {
    struct Case {
        const char* name;
        // Also decides two expectations: an empty list means the learning title and no upgrade
        // button.
        std::vector<unsigned int> learned;
        unsigned int chosen;
        int copper;
        int gold;
        const char* title;
        const char* level;
        bool levelRed;
        const char* copperCost;
        // Compared only when a copper cost is expected; beside an empty cost the value is a
        // placeholder. goldRed is treated the same way.
        bool copperRed;
        const char* goldCost;
        bool goldRed;
    } cases[] = {
        {"learned, next level 20", {kBlade1}, kBlade1, 1000, 10, "升级需求", "20级", false, "100", false, "", false},
        {"learned, next level 30 above the hero", {kBlade2}, kBlade2, 1000, 10, "升级需求", "30级", true, "200",
         false, "5", false},
        {"coins and gold short", {kBlade2}, kBlade2, 199, 4, "升级需求", "30级", true, "200", true, "5", true},
        {"learned at the last level", {kBlade3}, kBlade3, 1000, 10, "升级需求", "无", false, "", false, "", false},
        {"not learned: its own level, short", {}, kStorm, 1000, 10, "学习需求", "25级", true, "", false, "", false},
        {"not learned: its own level, reached", {}, kDash, 1000, 10, "学习需求", "10级", false, "", false, "", false},
        {"not learned, no level asked", {}, kGuard1, 1000, 10, "学习需求", "无", false, "50", false, "", false},
        // The cost rows describe the next level also before learning.
        {"not learned, next level's cost", {}, kBlade1, 1000, 10, "学习需求", "无", false, "100", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The subject lives through the whole loop. Without clearing it, kBlade3 from the fourth
        // row would still be learned when the "not learned" rows begin.
        subject().learned.clear();
        for (unsigned int id : c.learned) learnSilently(subject(), id);
        // In the third row 199 copper stands against a cost of 200 and 4 gold against 5, one short
        // each, so both costs must be red.
        money(c.copper, c.gold);
        choose(c.chosen);
        EXPECT_EQ(c.title, text(screen, CSkillLayer::kRequirementTitleTag));
        // The upgrade button depends on the skill being learned and not on a next level: kBlade3
        // has none left and the button is still expected.
        EXPECT_EQ(c.learned.empty(), !upgradeShown());
        EXPECT_FALSE(shown(screen, CSkillLayer::kStudyTag));
        EXPECT_TRUE(shown(panel, CSkillLayer::kOwnRequirementTag));
        // Read with text and not seen, because a skill that asks no level is expected to say "无"
        // and not to hide the label.
        EXPECT_EQ(c.level, text(panel, CSkillLayer::kRequireLevelTag));
        EXPECT_EQ(c.levelRed, requireRed(panel));
        EXPECT_EQ(c.copperCost, cost(panel, CSkillLayer::kCopperCostTag));
        if (*c.copperCost) EXPECT_EQ(c.copperRed, costRed(panel, CSkillLayer::kCopperCostTag));
        EXPECT_EQ(c.goldCost, cost(panel, CSkillLayer::kGoldCostTag));
        if (*c.goldCost) EXPECT_EQ(c.goldRed, costRed(panel, CSkillLayer::kGoldCostTag));
    }
}

TEST_F(SkillLayerDescTest, ColoursComeBackWhenTheHeroCatchesUp) {
    learnSilently(subject(), kBlade2);
    money(0, 0);
    choose(kBlade2);
    // The red has to be there first; otherwise the checks after the change would pass on a panel
    // that never colours anything.
    ASSERT_TRUE(requireRed(panel));
    ASSERT_TRUE(costRed(panel, CSkillLayer::kCopperCostTag));
    // Exactly the level that kBlade3 asks, so this also fixes that reaching the required level is
    // enough.
    setLevel(30);
    money(1000, 10);
    choose(kBlade2);
    EXPECT_FALSE(requireRed(panel));
    EXPECT_FALSE(costRed(panel, CSkillLayer::kCopperCostTag));
    EXPECT_FALSE(costRed(panel, CSkillLayer::kGoldCostTag));
    auto* label = dynamic_cast<Tessarine::CTTFLabel*>(part(CSkillLayer::kRequireLevelTag));
    ASSERT_NE(nullptr, label);
    // Not being red is not enough: the label must have its layout colour back, so the three
    // channels are compared with the stored one.
    const cocos2d::ccColor3B colour = label->getColor();
    EXPECT_TRUE(colour.r == label->layoutColor.r && colour.g == label->layoutColor.g &&
                colour.b == label->layoutColor.b);
}

TEST_F(SkillLayerDescTest, AnotherHerosLevelAndSkills) {
    // The master's own level (30) and learned skills count, not the player's.
    stl::shared_ptr<Tessarine::QMHeroUnit> other = otherHero();
    // The skill goes into the other hero's subject only. If the player's subject were asked, the
    // title would be "学习需求".
    learnSilently(*other->skillSubject, kBlade2);
    screen->choose(other, kBlade2);
    EXPECT_EQ("升级需求", text(screen, CSkillLayer::kRequirementTitleTag));
    EXPECT_EQ("30级", text(panel, CSkillLayer::kRequireLevelTag));
    // The same requirement is red for the player's hero in the tests above, so black or red here
    // tells whose level was compared.
    EXPECT_FALSE(requireRed(panel));
}

TEST_F(SkillLayerDescTest, ItemRow) {
    learnSilently(subject(), kRoar1);
    learnSilently(subject(), kBlade1);
    // One item is held where kRoar1 asks for two, which gives the "1/2" below: held first, asked
    // second.
    bag(2, kUpItem, 1);
    Tessarine::ItemIconCtl* item = dynamic_cast<Tessarine::ItemIconCtl*>(part(CSkillLayer::kItemIconTag));
    ASSERT_NE(nullptr, item);

    choose(kRoar1);
    EXPECT_TRUE(item->isVisible());
    ASSERT_NE(nullptr, item->getItemAttribute());
    EXPECT_EQ(static_cast<uint32_t>(kUpItem), item->getItemAttribute()->ID);
    EXPECT_EQ("1/2", seen(CSkillLayer::kItemCountTag));

    // No item asked, and the last level: the row stays hidden (never the
    // previous skill's count).
    for (unsigned int id : {kBlade1, kRoar2}) {
        SCOPED_TRACE(id);
        // Chosen again in each round so that the item row is visible and filled before the second
        // choice has to clear it.
        choose(kRoar1);
        choose(id);
        EXPECT_FALSE(item->isVisible());
        EXPECT_FALSE(shown(panel, CSkillLayer::kItemCountTag));
    }
}

// ---- nothing to describe ----

TEST_F(SkillLayerDescTest, EmptyPanel) {
    // The skill is learned so that the panel has as much as possible to show, the upgrade button
    // included, before each case empties it.
    learnSilently(subject(), kBlade1);
    struct Case {
        const char* name;
        bool master;
        unsigned int chosen;
    } cases[] = {
        {"no skill chosen", true, 0},
        {"no master", false, kBlade1},
        {"an id not in the table", true, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose(kBlade1);
        // Proves that the panel was filled in this round; an already empty panel would pass
        // everything below.
        ASSERT_TRUE(upgradeShown());
        screen->choose(c.master ? hero : stl::shared_ptr<Tessarine::QMHeroUnit>(), c.chosen);
        EXPECT_FALSE(upgradeShown());
        EXPECT_FALSE(shown(screen, CSkillLayer::kStudyTag));
        EXPECT_FALSE(shown(panel, CSkillLayer::kDescTag));
        EXPECT_FALSE(shown(panel, CSkillLayer::kLevelTag));
        for (int tag : {CSkillLayer::kDamageMulTag, CSkillLayer::kManaTag, CSkillLayer::kCDTag,
                        CSkillLayer::kNextDamageMulTag, CSkillLayer::kNextDamageTag, CSkillLayer::kNextManaTag,
                        CSkillLayer::kMaxLevelTag, CSkillLayer::kItemIconTag, CSkillLayer::kItemCountTag})
            EXPECT_FALSE(shown(panel, tag)) << tag;
        // Nothing left over from the skill shown before.
        EXPECT_EQ("", seen(CSkillLayer::kNextLevelTag));
        EXPECT_EQ("", seen(CSkillLayer::kRequireLevelTag));
        EXPECT_EQ("", cost(panel, CSkillLayer::kCopperCostTag));
        // With nothing to describe the title falls back to the learning one, although "升级需求" was
        // shown a moment before.
        EXPECT_EQ("学习需求", text(screen, CSkillLayer::kRequirementTitleTag));
    }
}

// ---- the requirements on the active page ----

TEST_F(SkillLayerDescTest, RequirementsOnTheActivePageWhileItIsShown) {
    // The page is built by hand because choose passes by the tab switch that would otherwise
    // create it.
    Tessarine::ActiveSkillsLayer* page = Tessarine::UIXMLMgr::sharedUIXMLMgr()
                                             ->createLayerWithXmlByPath<Tessarine::ActiveSkillsLayer>(
                                                 CSkillLayer::kActiveLayoutPath, screen);
    ASSERT_NE(nullptr, page);
    screen->setActivePage(page);
    learnSilently(subject(), kBlade2);
    // 100 copper is short of the 200 asked and 10 gold covers the 5, so the page gets one red
    // cost.
    money(100, 10);

    page->setVisible(true);
    choose(kBlade2);
    EXPECT_FALSE(shown(panel, CSkillLayer::kOwnRequirementTag));
    EXPECT_EQ("30级", text(page, CSkillLayer::kRequireLevelTag));
    EXPECT_TRUE(requireRed(page));
    EXPECT_EQ("200", cost(page, CSkillLayer::kCopperCostTag));
    EXPECT_TRUE(costRed(page, CSkillLayer::kCopperCostTag));
    EXPECT_EQ("5", cost(page, CSkillLayer::kGoldCostTag));
    // The panel's own label has not been filled in this test yet, so the text here would mean that
    // the requirement was written in both places. That is why the hidden page comes second.
    EXPECT_NE("30级", text(panel, CSkillLayer::kRequireLevelTag));

    // Hidden (another tab): the panel's own parts again.
    page->setVisible(false);
    choose(kBlade2);
    EXPECT_TRUE(shown(panel, CSkillLayer::kOwnRequirementTag));
    EXPECT_EQ("30级", text(panel, CSkillLayer::kRequireLevelTag));
    EXPECT_EQ("200", cost(panel, CSkillLayer::kCopperCostTag));
    // Taken out again so that the choose in TearDown runs without a page, as it does in the other
    // tests.
    screen->setActivePage(nullptr);
}

// Through the screen's own calls: the active tab fills its page, the
// passive tab the panel.
TEST_F(SkillLayerDescTest, FollowsTheTabs) {
    learnSilently(subject(), kBlade2);
    learnSilently(subject(), kGuard1);
    // Uses SetMaster instead of the direct choose, so the screen creates and shows its active page
    // by itself.
    screen->SetMaster(hero);
    Tessarine::ActiveSkillsLayer* page = screen->getActivePage();
    ASSERT_NE(nullptr, page);
    screen->setChoosedSkillId(kBlade2);
    EXPECT_EQ("30级", text(page, CSkillLayer::kRequireLevelTag));
    EXPECT_FALSE(shown(panel, CSkillLayer::kOwnRequirementTag));

    // Page 1 is the passive tab and 0 asks for no particular skill, so the screen picks its first
    // learned family, kGuard1, and the panel describes what its next level asks.
    screen->switchChildLayer(1, 0);
    ASSERT_EQ(CSkillLayer::kKindPassive, screen->getKind());
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(shown(panel, CSkillLayer::kOwnRequirementTag));
    EXPECT_EQ("18级", text(panel, CSkillLayer::kRequireLevelTag)) << "铁壁 2 for the learned 铁壁 1";
    EXPECT_EQ("50", cost(panel, CSkillLayer::kCopperCostTag));
}

// ---- screenshot ----

class SkillLayerDescRender : public SkillLayerDescTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(SkillLayerDescRender, LearnedTwoLevelSkill) {
    learnUsual();
    bag(2, kUpItem, 1);
    screen->setVisible(true);
    choose(kRoar1);
    // Pictures are delivered before and after the first ten frames, so that those requested while
    // drawing arrive too. Two more frames then draw them before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("SkillLayerDescRender", "roar_learned"));
    // What the pictures are for: a learned skill's two columns with what its
    // next level asks (here an item, one of two held), then the last level.
    EXPECT_EQ("1", seen(CSkillLayer::kLevelTag));
    EXPECT_EQ("30", seen(CSkillLayer::kManaTag));
    EXPECT_EQ("20s", seen(CSkillLayer::kCDTag));
    EXPECT_EQ("2", seen(CSkillLayer::kNextLevelTag));
    EXPECT_EQ("40", seen(CSkillLayer::kNextManaTag));
    EXPECT_EQ("18s", seen(CSkillLayer::kNextCDTag));
    EXPECT_FALSE(shown(panel, CSkillLayer::kMaxLevelTag));
    EXPECT_EQ("升级需求", text(screen, CSkillLayer::kRequirementTitleTag));
    EXPECT_EQ("15级", text(panel, CSkillLayer::kRequireLevelTag));
    EXPECT_EQ("1/2", seen(CSkillLayer::kItemCountTag));
    EXPECT_TRUE(upgradeShown());
    // Goes from a skill with an item to one without, so the second picture also shows the item row
    // gone and the copper cost in use.
    choose(kBlade1);
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("SkillLayerDescRender", "blade_learned"));
    EXPECT_EQ("1", seen(CSkillLayer::kLevelTag));
    EXPECT_EQ("150%", seen(CSkillLayer::kDamageMulTag));
    EXPECT_EQ("2", seen(CSkillLayer::kNextLevelTag));
    EXPECT_EQ("180%", seen(CSkillLayer::kNextDamageMulTag));
    EXPECT_EQ("20级", text(panel, CSkillLayer::kRequireLevelTag));
    EXPECT_EQ("100", cost(panel, CSkillLayer::kCopperCostTag));
    EXPECT_FALSE(shown(panel, CSkillLayer::kItemCountTag));
    // Learned without an announcement, so the panel changes only with the choose that follows.
    learnSilently(subject(), kBlade3);
    choose(kBlade3);
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("SkillLayerDescRender", "blade_max"));
    EXPECT_EQ("3", seen(CSkillLayer::kLevelTag));
    EXPECT_EQ("MAX", seen(CSkillLayer::kNextLevelTag));
    EXPECT_EQ("", seen(CSkillLayer::kNextDamageMulTag));
    EXPECT_TRUE(shown(panel, CSkillLayer::kMaxLevelTag));
    EXPECT_EQ("无", text(panel, CSkillLayer::kRequireLevelTag));
    EXPECT_EQ("", cost(panel, CSkillLayer::kCopperCostTag));
}

}  // namespace skilllayerdesc_test
