// The world-boss panel built from the sample bundle's layout inside the
// battle HUD, under a battle scene whose field is a headless world-boss
// field: the award tiers, the top list and the window around the hero's
// rank, the subject's events, and the ghost time and end of the event
// handed to the HUD.

#include "ui/screens/battle/GlobalBossLayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattlePassCondition.h"
#include "battle/BattleUnitsManager.h"
#include "battle/HeroBattleManager.h"
#include "battle/HeroBattleTestSupport.h"
#include "tables/ItemAttribute.h"
#include "battle/QMBattleStateUnit.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "subject/QMGlobalBossSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/GlobalTables.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StageWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/HudHostScene.h"
#include "unit/QMHeroUnit.h"

namespace globalbosslayer_test {

using hero_battle_test_support::HeroBattleFixture;
using hud_host_scene::HostScene;
using Tessarine::CBattleMainLayer;
using Tessarine::CommonGrid;
using Tessarine::CTabControlButton;
using Tessarine::GlobalBossAwardCtl;
using Tessarine::GlobalBossInfoCtl;
using Tessarine::GlobalBossLayer;
using Tessarine::QMGlobalBossSubject;

// Drives the world-boss panel from three sides: direct calls, events and statuses of the hero's
// subject, and timers advanced by frames. The fixture sets up a headless boss field, a hero
// carrying the subject, award tables with simple numbers and a host scene; build then makes the
// HUD and puts the panel inside it. Results are read back from nodes found by tag, from the hero's
// battle state and from the frames sent. The award tables are global, so they are saved before a
// test and put back after it. The subject must be on the hero before build, and the HUD must go
// before its scene.
const char* const kHudLayout = "ui/config/battle/ui_config_battle_main.xml";
const unsigned short kRevive = Tessarine::HeroBattleManager::kRevivePacketId;
const unsigned short kLeave = 262;

// Members such as map, field, controller, app and runningScene come from the base fixture. The raw
// node pointers here own nothing: the panel belongs to the HUD and the HUD to the scene, while
// hero and subject are shared.
class GlobalBossLayerTest : public HeroBattleFixture {
protected:
    void SetUp() override {
        HeroBattleFixture::SetUp();
        // The assignment copies the AttributeCsvTables part of theAtt, which holds the award
        // tables the tests overwrite. The loaded flag is atomic, so it is read, set and restored
        // separately.
        savedCsv = Tessarine::theAtt;
        savedLoaded = Tessarine::theAtt.globalDatabaseLoaded.load();
        Tessarine::theAtt.globalDatabaseLoaded.store(true);
        // The world boss's own field, before the hero joins it.
        stl::shared_ptr<Tessarine::BattleUnitsManager_WorldBoss> boss =
            Tessarine::BattleUnitsManager_WorldBoss::make();
        // A failed assertion here ends SetUp but TearDown still runs, which is why TearDown checks
        // its pointers before using them.
        ASSERT_TRUE(
            boss->InitBattle(map.get(), nullptr, sceneRecord.get(), battle_field_test_support::kInstanceId));
        field = boss;
        // The factory argument gives the hero the boss variant of the battle controller.
        heroUnit = AddFightingHero(100.0f, &Tessarine::HeroBattleManager_Boss::make);
        ASSERT_TRUE(heroUnit);
        subject = stl::shared_ptr<QMGlobalBossSubject>::make();
        // The panel reaches the subject through the hero, so it has to be registered before build
        // is called.
        ASSERT_TRUE(heroUnit->AddSubject(subject));
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        Tessarine::UIXMLMgr::purgeData();
        // The award cells show the bundle's items.
        std::ifstream items(std::string(TESSARINE_BUNDLE_DIR) + "/db/itemattribute.xml", std::ios::binary);
        // The two stream iterators read the file byte for byte into one string. The swap object is
        // kept in a member so that the bundle's items stay in place for the whole test.
        itemTable.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::ItemAttribute>(),
            std::string(std::istreambuf_iterator<char>(items), std::istreambuf_iterator<char>())));
        // Goods a..h and three tiers, unless a test brings its own.
        SetAwards({1, 10, 100});
        scene = HostScene::make(field);
        runningScene->addChild(scene);
        // The panel reports the outcome of the battle through the app's battle scene, so a test
        // can cut that path by setting it to null.
        app->setBattleScene(scene);
    }
    // Undoes SetUp from the outside in: the app forgets the scene, the scene forgets the HUD, and
    // then the nodes go. Tables, subject and hero follow once no panel is left to use them.
    void TearDown() override {
        if (app) app->setBattleScene(nullptr);
        if (scene) scene->adopt(nullptr);
        // The panel is a child of the HUD and leaves with it, so its pointer is just cleared.
        if (hud) hud->removeFromParentAndCleanup(true);
        hud = nullptr;
        panel = nullptr;
        if (scene) scene->removeFromParentAndCleanup(true);
        scene = nullptr;
        // The cast limits the assignment to the part that was saved; the rest of theAtt is left as
        // it is.
        static_cast<Tessarine::AttributeCsvTables&>(Tessarine::theAtt) = savedCsv;
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
        subject = stl::shared_ptr<QMGlobalBossSubject>();
        heroUnit = stl::shared_ptr<Tessarine::QMHeroUnit>();
        HeroBattleFixture::TearDown();
        // The item table goes last, after the base fixture has dropped the field and whatever in
        // it may still refer to items.
        itemTable.reset();
    }

    // The bundle's first eight items as the goods; tier t (bound bounds[t])
    // gives good c the count 10 * (t + 1) + c, except good 7 which only the
    // first tier gives.
    static void SetAwards(const std::vector<int>& bounds) {
        // With the default bounds, good 0 counts 10, 20 and 30 in tiers 0, 1 and 2, so a cell's
        // text tells which tier was used. Good 3 in tier 1 is 10 * 2 + 3 = 23.
        std::vector<Tessarine::GlobalBossAwardGoodsAtt>& goods = Tessarine::theAtt.globalBossAwardGoods;
        goods.assign(8, Tessarine::GlobalBossAwardGoodsAtt());
        for (int c = 0; c < 8; ++c) {
            char guid[64];
            // Good c has c + 1 in both the first and the last group, in hexadecimal; c = 0 gives
            // 1A000001-0000-0000-0000-000000000001. The text is 36 characters long and fits the
            // buffer.
            std::snprintf(guid, sizeof guid, "1A%06X-0000-0000-0000-%012X", c + 1, c + 1);
            goods[static_cast<size_t>(c)].itemGuid = _String2Guid(guid);
        }
        std::vector<Tessarine::GlobalBossAwardAtt>& tiers = Tessarine::theAtt.globalBossAwards;
        // assign replaces whatever tiers were there, so a test may call this again with other
        // bounds. The bounds are expected in rising order, since the first one that reaches a
        // place wins.
        tiers.assign(bounds.size(), Tessarine::GlobalBossAwardAtt());
        for (size_t t = 0; t < bounds.size(); ++t) {
            tiers[t].rank = bounds[t];
            for (int c = 0; c < 8; ++c) tiers[t].counts[c] = static_cast<int>(10 * (t + 1)) + c;
            // Good 7 keeps its 17 in tier 0 and drops to 0 from tier 1 on, which the cell state
            // test relies on.
            if (t > 0) tiers[t].counts[7] = 0;
        }
    }

    // The HUD from its layout, then the panel inside it as the scene builds it.
    GlobalBossLayer* build() {
        // Returns null if either layer can't be made, and tests assert on that. The scene is told
        // of the HUD before the panel is created.
        hud = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CBattleMainLayer>(kHudLayout,
                                                                                                scene);
        if (!hud) return nullptr;
        scene->adopt(hud);
        panel = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<GlobalBossLayer>(
            Tessarine::CBattleScene::kGlobalBossLayout, hud);
        return panel;
    }

    // Null stands for no panel, no such node or a node of another type. The helpers below pass
    // that null on instead of reading through it.
    CommonGrid* grid(int tag) const {
        return panel ? dynamic_cast<CommonGrid*>(Tessarine::NodeUtil::getDeepChildByTag(panel, tag))
                     : nullptr;
    }
    CTabControlButton* tabs() const {
        return panel ? dynamic_cast<CTabControlButton*>(
                           Tessarine::NodeUtil::getDeepChildByTag(panel, GlobalBossLayer::kTabBarTag))
                     : nullptr;
    }
    GlobalBossAwardCtl* award(unsigned c) const {
        CommonGrid* g = grid(GlobalBossLayer::kAwardGridTag);
        return g ? dynamic_cast<GlobalBossAwardCtl*>(g->getUnit(c)) : nullptr;
    }
    GlobalBossInfoCtl* row(unsigned i) const {
        CommonGrid* g = grid(GlobalBossLayer::kRankGridTag);
        return g ? dynamic_cast<GlobalBossInfoCtl*>(g->getUnit(i)) : nullptr;
    }
    // The label protocol is not itself a node type, so this is a cast across to a second base of
    // the same object. A missing node, a node that is no label and a null string read as "", so a
    // test for "" can't tell them apart.
    static std::string text(cocos2d::CCNode* root, int tag) {
        cocos2d::CCLabelProtocol* label =
            root ? dynamic_cast<cocos2d::CCLabelProtocol*>(Tessarine::NodeUtil::getDeepChildByTag(root, tag))
                 : nullptr;
        return label && label->getString() ? label->getString() : "";
    }
    // Looks at the node's own flag and not at its parents', so a visible part inside a hidden
    // panel still counts as shown.
    static bool partShown(cocos2d::CCNode* root, int tag) {
        cocos2d::CCNode* n = root ? Tessarine::NodeUtil::getDeepChildByTag(root, tag) : nullptr;
        return n && n->isVisible();
    }
    // What the award cell c shows: its count ("" hidden), its bound text,
    // whether it is marked attained.
    std::string awardCount(unsigned c) const {
        GlobalBossAwardCtl* cell = award(c);
        return partShown(cell, GlobalBossAwardCtl::kAwardCountTag)
                   ? text(cell, GlobalBossAwardCtl::kAwardCountTag)
                   : "";
    }
    // The keys the rank rows show, -1 for a hidden row.
    std::vector<int> shownKeys() const {
        // The rows show places from 1 while ranking keys start at 0: the text "1" becomes key 0.
        // If a row is missing the list ends early, and the comparison with eight expected keys
        // fails.
        std::vector<int> keys;
        for (unsigned i = 0; i < static_cast<unsigned>(GlobalBossLayer::kRankCells); ++i) {
            GlobalBossInfoCtl* cell = row(i);
            if (!cell) break;
            keys.push_back(cell->isVisible() ? std::stoi(text(cell, GlobalBossInfoCtl::kPlaceTag)) - 1 : -1);
        }
        return keys;
    }
    // Ranks 0..n-1 named "p<rank>", the hero's own (empty name) at mine.
    void Rank(unsigned n, int mine) {
        // Damage falls by one per rank, 1000 for rank 0 and 991 for rank 9. A mine outside 0..n-1,
        // such as 99 or -1, leaves the hero out of the ranking.
        subject->ranking.clear();
        for (unsigned k = 0; k < n; ++k) {
            Tessarine::GlobalBossRankEntry e;
            e.rank = k;
            e.damage = 1000 - k;
            if (static_cast<int>(k) != mine) e.name = ("p" + std::to_string(k)).c_str();
            subject->ranking[k] = e;
        }
    }
    // Tests call TakeFrames just before the step they watch, so that frames sent earlier are not
    // counted.
    int count(unsigned short id) const { return CountFrames(NullFrame(id)); }
    bool ghost() const { return controller && controller->HasBattleState(Tessarine::BBS_Dead); }

    Tessarine::AttributeCsvTables savedCsv;
    bool savedLoaded = false;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> itemTable;
    stl::shared_ptr<Tessarine::QMHeroUnit> heroUnit;
    stl::shared_ptr<QMGlobalBossSubject> subject;
    HostScene* scene = nullptr;
    CBattleMainLayer* hud = nullptr;
    GlobalBossLayer* panel = nullptr;
};

// ---- building ----

TEST_F(GlobalBossLayerTest, TheBundlesAwardTableFillsOneCellPerGoodWithItsItem) {
    // SetUp has already filled both tables with made-up awards; they are emptied so that the eight
    // entries found below must come from the load.
    Tessarine::theAtt.globalBossAwards.clear();
    Tessarine::theAtt.globalBossAwardGoods.clear();
    Tessarine::theAtt.LoadCsvTablesAfterVip();
    ASSERT_EQ(8u, Tessarine::theAtt.globalBossAwardGoods.size());
    ASSERT_EQ(8u, Tessarine::theAtt.globalBossAwards.size()) << "one tier per good: every cell shows a bound";
    ASSERT_NE(nullptr, build());
    CommonGrid* awards = grid(GlobalBossLayer::kAwardGridTag);
    ASSERT_NE(nullptr, awards);
    ASSERT_EQ(8u, awards->getUnitCount());
    for (unsigned c = 0; c < 8; ++c) {
        ASSERT_NE(nullptr, award(c)) << c;
        const Tessarine::ItemAttribute* item = award(c)->getItemAttribute();
        ASSERT_NE(nullptr, item) << "good " << c << " names an item of the bundle";
        // The cells follow the order of the goods table: cell c shows the item of good c.
        EXPECT_TRUE(item->Guid == Tessarine::theAtt.globalBossAwardGoods[c].itemGuid) << c;
    }
    // No ranking yet: the last tier (bound 500) gives good 0 once.
    EXPECT_EQ("x1", awardCount(0));
    EXPECT_EQ("", awardCount(1));
    EXPECT_EQ("", awardCount(3));
    ASSERT_NE(nullptr, tabs());
    EXPECT_EQ(static_cast<unsigned>(GlobalBossLayer::kTopTab), tabs()->getChoosedIndex());
    CommonGrid* ranks = grid(GlobalBossLayer::kRankGridTag);
    ASSERT_NE(nullptr, ranks);
    EXPECT_EQ(static_cast<unsigned>(GlobalBossLayer::kRankCells), ranks->getUnitCount());
    EXPECT_NE(nullptr, row(7));
}

TEST_F(GlobalBossLayerTest, ThePanelSitsInTheSlidingAreaClearOfTheKeysTextsAndMiddlePanels) {
    ASSERT_NE(nullptr, build());
    const cocos2d::CCRect hudBox(0, 0, 1280, 720);
    // Turns two opposite corners into world coordinates, so that parts with different parents and
    // scales can be compared. This holds for nodes that are not rotated.
    auto box = [](cocos2d::CCNode* n) {
        const cocos2d::CCSize& s = n->getContentSize();
        const cocos2d::CCPoint a = n->convertToWorldSpace(cocos2d::CCPoint(0, 0));
        const cocos2d::CCPoint b = n->convertToWorldSpace(cocos2d::CCPoint(s.width, s.height));
        return cocos2d::CCRect(a.x, a.y, b.x - a.x, b.y - a.y);
    };
    for (int tag :
         {GlobalBossLayer::kAwardGridTag, GlobalBossLayer::kTabBarTag, GlobalBossLayer::kRankGridTag}) {
        SCOPED_TRACE(tag);
        cocos2d::CCNode* part = Tessarine::NodeUtil::getDeepChildByTag(panel, tag);
        ASSERT_NE(nullptr, part);
        const cocos2d::CCRect r = box(part);
        // Inside the sliding area, whose controls are hit before the stick.
        cocos2d::CCNode* area = hud->getChildByTag(CBattleMainLayer::kSlidingAreaTag);
        ASSERT_NE(nullptr, area);
        EXPECT_TRUE(box(area).containsPoint(r.origin));
        // With the lower left and the upper right corner both inside the area, the whole rectangle
        // is inside.
        EXPECT_TRUE(box(area).containsPoint(cocos2d::CCPoint(r.getMaxX(), r.getMaxY())));
        EXPECT_LE(r.getMaxX(), hudBox.getMaxX());
        // The seven skill keys have consecutive tags, starting at the first one.
        for (int key = CBattleMainLayer::kFirstSkillKeyTag; key < CBattleMainLayer::kFirstSkillKeyTag + 7;
             ++key) {
            cocos2d::CCNode* k = Tessarine::NodeUtil::getDeepChildByTag(hud, key);
            ASSERT_NE(nullptr, k);
            EXPECT_FALSE(r.intersectsRect(box(k))) << "key " << key;
        }
        // Nor the success and middle texts, the auto button, the revive panel or the end panel.
        for (int other : {CBattleMainLayer::kSucConditionTag, CBattleMainLayer::kMiddleInfoTag,
                          CBattleMainLayer::kAutoButtonTag, CBattleMainLayer::kRevivePanelTag,
                          CBattleMainLayer::kBossEndPanelTag}) {
            cocos2d::CCNode* n = Tessarine::NodeUtil::getDeepChildByTag(hud, other);
            ASSERT_NE(nullptr, n) << other;
            EXPECT_FALSE(r.intersectsRect(box(n))) << other;
        }
    }
}

// ---- award tiers ----

TEST_F(GlobalBossLayerTest, TheTierIsTheFirstWhoseBoundReachesThePlaceElseTheLast) {
    ASSERT_NE(nullptr, build());
    struct Case {
        int rank;
        const char* count0;  // good 0: 10, 20, 30 for tiers 0, 1, 2
    };
    // The place is the rank plus one and is compared with the bounds 1, 10 and 100. Rank 9 is
    // place 10 and still in tier 1, rank 10 is place 11 and falls to tier 2, and rank 100 is past
    // the last bound and stays there. Rank -1 becomes place 0, which the first bound already
    // covers.
    for (const Case& c : {Case{0, "x10"}, Case{1, "x20"}, Case{9, "x20"}, Case{10, "x30"}, Case{99, "x30"},
                          Case{100, "x30"}, Case{99999, "x30"}, Case{-1, "x10"}}) {
        SCOPED_TRACE(c.rank);
        panel->RefreshAwardData(c.rank);
        EXPECT_EQ(c.count0, awardCount(0));
    }
}

// Good 7 only the first tier gives: in the second tier the cell waits on
// the one above (state 1, which keeps its animation), in the third nothing
// above gives it (state 0); the others are attained (state 2).
TEST_F(GlobalBossLayerTest, CellStatesFollowThisTierAndTheOneAbove) {
    ASSERT_NE(nullptr, build());
    struct Case {
        int rank;
        int state7;  // -1: attained
    };
    // Rank 0 is place 1 in tier 0, which gives good 7 seventeen times. Rank 5 is place 6 in tier
    // 1, which gives none while the tier above does. Rank 50 is place 51 in tier 2, where the tier
    // above gives none either.
    for (const Case& c : {Case{0, -1}, Case{5, 1}, Case{50, 0}}) {
        SCOPED_TRACE(c.rank);
        GlobalBossAwardCtl* cell = award(7);
        ASSERT_NE(nullptr, cell);
        // The scale serves as a probe: a refresh that stops the cell's animation puts it back to
        // 1, and one that keeps the animation leaves the 2.
        cell->setScale(2.0f);
        panel->RefreshAwardData(c.rank);
        EXPECT_EQ(c.state7 == -1, partShown(cell, GlobalBossAwardCtl::kAttainedTag));
        EXPECT_EQ(c.state7 == -1 ? "x17" : "", awardCount(7));
        EXPECT_EQ(c.state7 == 1 ? 2.0f : 1.0f, cell->getScale()) << "only state 1 keeps the cell's animation";
        EXPECT_TRUE(partShown(award(0), GlobalBossAwardCtl::kAttainedTag));
    }
}

// Each cell shows the bound of the tier at its own position; with fewer
// tiers than goods the rest show 0, and without any tier nothing is won.
TEST_F(GlobalBossLayerTest, FewerTiersThanGoodsGiveBoundZeroAndNoTierNothing) {
    ASSERT_NE(nullptr, build());
    // The rank does not matter for the bounds: cell c shows that of tier c, whichever tier the
    // hero is in.
    panel->RefreshAwardData(3);
    const char* bounds[] = {"1名", "10名", "100名", "0名", "0名", "0名", "0名", "0名"};
    for (unsigned c = 0; c < 8; ++c) EXPECT_EQ(bounds[c], text(award(c), GlobalBossAwardCtl::kRankTag)) << c;

    // Only the tiers are cleared. The goods and their eight cells remain, so the refresh has to
    // run over cells that no tier covers.
    Tessarine::theAtt.globalBossAwards.clear();
    panel->RefreshAwardData(3);
    for (unsigned c = 0; c < 8; ++c) {
        EXPECT_EQ("", awardCount(c)) << c;
        EXPECT_FALSE(partShown(award(c), GlobalBossAwardCtl::kAttainedTag)) << c;
    }
}

// ---- ranking ----

TEST_F(GlobalBossLayerTest, TheTopListShowsRanksZeroToSevenAndHidesMissingOnes) {
    ASSERT_NE(nullptr, build());
    Rank(10, 99);
    // Leaves a hole in the middle of the list: row 3 must be hidden while rows 4 to 7 keep their
    // own ranks instead of moving up.
    subject->ranking.erase(3);
    // Rank 0 has 1000 damage, and 1000 of 4000 is the 25.00% expected below.
    subject->bossValueB = 4000;
    panel->RefreshTop10Scroll();
    EXPECT_EQ((std::vector<int>{0, 1, 2, -1, 4, 5, 6, 7}), shownKeys());
    EXPECT_EQ("p0", text(row(0), GlobalBossInfoCtl::kNameTag));
    EXPECT_EQ("1000", text(row(0), GlobalBossInfoCtl::kDamageTag));
    EXPECT_EQ("25.00%", text(row(0), GlobalBossInfoCtl::kShareTag)) << "a share of the boss's maximum life";
}

TEST_F(GlobalBossLayerTest, MyListIsTheWindowFromFourAboveToThreeBelowMyRank) {
    ASSERT_NE(nullptr, build());
    struct Case {
        int mine;
        std::vector<int> keys;
    };
    // The window runs from mine - 4 to mine + 3. For rank 2 that is -2..5: the negative keys are
    // skipped without using up a row, so keys 0 to 5 fill the first six rows and the last two are
    // hidden. For rank 18 it is 14..21, and keys 20 and 21 do not exist.
    const Case cases[] = {
        {2, {0, 1, 2, 3, 4, 5, -1, -1}},
        {10, {6, 7, 8, 9, 10, 11, 12, 13}},
        {0, {0, 1, 2, 3, -1, -1, -1, -1}},
        {18, {14, 15, 16, 17, 18, 19, -1, -1}},  // the ranking ends at 19
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mine);
        Rank(20, c.mine);
        panel->RefreshMyListScroll();
        EXPECT_EQ(c.keys, shownKeys());
    }
    // Without a rank of mine the rows stay as they were.
    Rank(20, -1);
    panel->RefreshMyListScroll();
    // The last case's rows are still there: a refresh that finds no rank of the hero's own neither
    // hides nor refills them.
    EXPECT_EQ(cases[3].keys, shownKeys());
}

TEST_F(GlobalBossLayerTest, WithoutTheSubjectTheRankGridIsCleared) {
    ASSERT_NE(nullptr, build());
    // The fixture still holds the subject, so the object lives on; what fails is the lookup by
    // name that a refresh makes through the hero.
    heroUnit->subjectsByName.erase(kdx_singlebyte::XString("GlobalBoss"));
    for (bool top : {true, false}) {
        SCOPED_TRACE(top);
        if (top)
            panel->RefreshTop10Scroll();
        else
            panel->RefreshMyListScroll();
        // The cells are taken out of the grid here, unlike the rows of missing ranks, which stay
        // and are hidden.
        EXPECT_EQ(0u, grid(GlobalBossLayer::kRankGridTag)->getUnitCount());
    }
}

TEST_F(GlobalBossLayerTest, TheTabsAndTheSubjectsListEventsRefreshTheShownList) {
    ASSERT_NE(nullptr, build());
    Rank(20, 12);
    const std::vector<int> top = {0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<int> mine = {8, 9, 10, 11, 12, 13, 14, 15};
    // The tab buttons call their lists by name.
    ASSERT_TRUE(tabs()->activateBtn(GlobalBossLayer::kMyTab, true));
    EXPECT_EQ(mine, shownKeys());
    ASSERT_TRUE(tabs()->activateBtn(GlobalBossLayer::kTopTab, true));
    EXPECT_EQ(top, shownKeys());
    // A name that belongs to neither list gives a null selector.
    EXPECT_EQ(nullptr, panel->getMenuSelectorFunc("other"));

    // Event 2 refreshes the top list only while it shows; event 1 my list
    // only while it shows, and the awards always.
    subject->event(subject.get(), Tessarine::WBE_MyListChanged, 0);
    EXPECT_EQ(top, shownKeys());
    EXPECT_EQ("x10", awardCount(0)) << "the awards of rank 0";
    tabs()->activateBtn(GlobalBossLayer::kMyTab, false);
    subject->event(subject.get(), Tessarine::WBE_TopListChanged, 0);
    EXPECT_EQ(top, shownKeys()) << "my tab is chosen but not refreshed by the top list";
    // Rank 12 brings the window 8 to 15 and, as place 13, the third tier's x30.
    subject->event(subject.get(), Tessarine::WBE_MyListChanged, 12);
    EXPECT_EQ(mine, shownKeys());
    EXPECT_EQ("x30", awardCount(0));
    // Rank 0 first sets the awards back to x10, so the x30 checked next can come from the -1 event
    // alone. The event turns -1 into the last tier, whereas RefreshAwardData called directly with
    // -1 picks the first.
    subject->event(subject.get(), Tessarine::WBE_MyListChanged, 0);
    subject->event(subject.get(), Tessarine::WBE_MyListChanged, -1);
    EXPECT_EQ("x30", awardCount(0)) << "a hero without a rank earns the last tier, not the first";
}

TEST_F(GlobalBossLayerTest, ThePanelLeavesTheSubjectWhenItGoesAndSurvivesTheHeroGoingFirst) {
    ASSERT_NE(nullptr, build());
    Rank(10, 2);
    // The extra reference keeps the panel alive through its removal, so that it leaves the tree
    // first and the test gives up its hold afterwards.
    panel->retain();
    panel->removeFromParentAndCleanup(true);
    panel->release();
    panel = nullptr;
    // Nobody listens any more: the events reach no freed panel.
    subject->event(subject.get(), Tessarine::WBE_TopListChanged, 0);
    subject->event(subject.get(), Tessarine::WBE_MyListChanged, 2);

    // This second panel is not stored in the member; the HUD owns it and takes it along in
    // TearDown.
    ASSERT_NE(nullptr, Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<GlobalBossLayer>(
                           Tessarine::CBattleScene::kGlobalBossLayout, hud));
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    // Both containers hold the subject, so both are emptied, and the fixture's own reference
    // follows. The panel then has to go with its subject already gone.
    heroUnit->subjectsByName.clear();
    heroUnit->subjectList.clear();
    subject = stl::shared_ptr<QMGlobalBossSubject>();
    // The HUD, and with it the panel, goes in TearDown after its subject.
}

// ---- status ----

TEST_F(GlobalBossLayerTest, TheEndStatusesShowTheEndTextAndReportSuccessOnlyForThree) {
    REF<Tessarine::BattlePassCondition> condition = Tessarine::BattlePassCondition::CreateCondition(
        Tessarine::BattlePassCondition_KillMonsters::CLASS_ID);
    auto* kill = dynamic_cast<Tessarine::BattlePassCondition_KillMonsters*>(condition.get());
    ASSERT_NE(nullptr, kill);
    // A pass condition with an amount gives the field different texts for success and failure; the
    // assertion below makes sure of that, as equal texts would prove nothing.
    kill->Amount = 1;
    // The field was set up with this same scene record, so a condition assigned now shows in its
    // descriptions.
    sceneRecord->PassCondition = condition;
    ASSERT_NE(nullptr, build());
    const std::string success = field->GetSucDescription(1).c_str();
    const std::string failure = field->GetSucDescription(0).c_str();
    ASSERT_NE(success, failure);
    struct Case {
        int status;
        bool ended;
        bool drivenOff;
    };
    // Statuses 0 and 1 come right after ending ones, so the end text has to be hidden again and
    // not merely stay unshown.
    for (const Case& c :
         {Case{3, true, true}, Case{0, false, false}, Case{2, true, false}, Case{1, false, false},
          Case{4, true, false}, Case{5, true, false}, Case{6, true, false}}) {
        SCOPED_TRACE(c.status);
        // A known text is put in before each status, so that a status which reports no outcome can
        // be told by "before" still standing there.
        hud->setSucCondition("before");
        subject->SetStatus(c.status);
        EXPECT_EQ(c.ended, partShown(hud, CBattleMainLayer::kMiddleInfoTag));
        if (c.ended) {
            EXPECT_EQ(GlobalBossLayer::kEndText, text(hud, CBattleMainLayer::kMiddleInfoTag));
        }
        EXPECT_EQ(!c.ended ? "before" : c.drivenOff ? success : failure, hud->getSucCondition().c_str());
    }
    // Without a running battle scene the text alone changes.
    app->setBattleScene(nullptr);
    hud->setSucCondition("before");
    subject->SetStatus(3);
    EXPECT_EQ(GlobalBossLayer::kEndText, text(hud, CBattleMainLayer::kMiddleInfoTag));
    EXPECT_EQ("before", std::string(hud->getSucCondition().c_str()));
}

// ---- ghost time and the end ----

TEST_F(GlobalBossLayerTest, TheGhostTimeEndingAsksForTheReviveOnlyUnderAutoFight) {
    ASSERT_NE(nullptr, build());
    for (bool autoFight : {false, true}) {
        SCOPED_TRACE(autoFight);
        controller->OpenOrCloseAutoFight(autoFight);
        ASSERT_EQ(autoFight, controller->IsAutoFight());
        // Clears the ghost state left by the pass before, so that the check below sees the one set
        // by this OnTimerOut.
        controller->RemoveBattleState(Tessarine::BBS_Dead);
        TakeFrames();
        panel->OnTimerOut();
        EXPECT_TRUE(ghost()) << "a ghost until the server revives the hero";
        EXPECT_EQ(autoFight ? 1 : 0, count(kRevive));
        // Thirty frames of half a second make 15 seconds, in which the ghost state must not run
        // out by itself.
        for (int i = 0; i < 30; ++i) frame(0.5f);
        EXPECT_TRUE(ghost()) << "the ghost state has no end of its own";
        EXPECT_TRUE(partShown(hud, CBattleMainLayer::kRevivePanelTag));
        EXPECT_FALSE(partShown(hud, CBattleMainLayer::kReviveCountdownTag)) << "no countdown any more";
    }
    // Without the hero's controller only the HUD changes.
    heroUnit->controller = stl::shared_ptr<Tessarine::BattleManager>();
    TakeFrames();
    panel->OnTimerOut();
    EXPECT_EQ(0, count(kRevive));
}

TEST_F(GlobalBossLayerTest, DeathCountsDownOnTheHudThenTheGhostTimeEnds) {
    ASSERT_NE(nullptr, build());
    // Under auto fight the end of the countdown sends the revive request, which gives the test a
    // frame to wait for.
    controller->OpenOrCloseAutoFight(true);
    TakeFrames();
    // The time is in milliseconds. The ghost state is not set at death but when these two seconds
    // are over, and the 40 frames of 0.1 seconds below allow up to four.
    panel->OnHeroDead(2000);
    EXPECT_TRUE(partShown(hud, CBattleMainLayer::kRevivePanelTag));
    EXPECT_TRUE(partShown(hud, CBattleMainLayer::kReviveCountdownTag));
    EXPECT_FALSE(ghost());
    ASSERT_TRUE(FramesUntil(0.1f, 40, [this] { return count(kRevive) == 1; }));
    EXPECT_TRUE(ghost());
    EXPECT_FALSE(partShown(hud, CBattleMainLayer::kReviveCountdownTag));
    EXPECT_TRUE(partShown(hud, CBattleMainLayer::kRevivePanelTag));

    // The revive hides the whole panel, which had stayed on after its countdown was gone.
    panel->OnRevie();
    EXPECT_FALSE(partShown(hud, CBattleMainLayer::kRevivePanelTag));
}

TEST_F(GlobalBossLayerTest, TheEndOfTheEventCountsDownThenLeavesTheBattle) {
    ASSERT_NE(nullptr, build());
    TakeFrames();
    panel->OnBossEnd(3000);
    EXPECT_TRUE(partShown(hud, CBattleMainLayer::kBossEndPanelTag));
    // A frame of zero length comes first, so that starting the countdown uses up none of the time
    // measured next.
    frame(0.0f);
    // 25 frames of 0.1 seconds make 2.5 of the 3 seconds, so nothing may have been sent yet. The
    // 20 frames after that reach 4.5 seconds, well past the end.
    for (int i = 0; i < 25; ++i) frame(0.1f);
    EXPECT_EQ(0, count(kLeave)) << "still counting";
    ASSERT_TRUE(FramesUntil(0.1f, 20, [this] { return count(kLeave) == 1; }));
}

// ---- the HUD's set-up ----

TEST_F(GlobalBossLayerTest, TheHudKeepsTheTabBarTouchableAndOnTheTopListInWorldBossBattles) {
    ASSERT_NE(nullptr, build());
    // Chooses the other tab without its call, so that finding the top tab chosen afterwards is the
    // work of initAutoSortBtnState.
    tabs()->activateBtn(GlobalBossLayer::kMyTab, false);
    const size_t before = hud->getInnerControlCount();
    hud->initAutoSortBtnState();
    EXPECT_EQ(before + 1, hud->getInnerControlCount());
    EXPECT_EQ(static_cast<unsigned>(GlobalBossLayer::kTopTab), tabs()->getChoosedIndex());
    // A repeated set-up must not register the tab bar among the inner controls a second time.
    hud->initAutoSortBtnState();
    EXPECT_EQ(before + 1, hud->getInnerControlCount()) << "joins once";
}

}  // namespace globalbosslayer_test
