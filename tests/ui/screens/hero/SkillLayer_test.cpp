// The skill screen: the grid of families by tab (learned first, the
// learnable ones next), its marks and red dots, the tab rules, the upgrade
// and study buttons, the answers of the skill subject (also as frames
// through the receive dispatch), another hero's skills view-only, the
// layout's failure rules, and screenshots of the three tabs.

#include "ui/screens/hero/SkillLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkillTestSupport.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "cocos2d/CCSprite.h"
#include "support/GameTestSupport.h"
#include "tables/CsvTables.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/hero/SkillPages.h"

namespace skilllayer_test {

using namespace skill_test_support;
using Tessarine::CLeadInfoLayer;
using Tessarine::CSkillLayer;
using Tessarine::SkillIconCtl;
using Tessarine::NodeUtil::getDeepChildByTag;

// Opens the real screen for a hero and looks at it from outside: cells by record id, marks by tag,
// requests by the frames sent. Tests change the subject, the bag or the keys first and open the
// screen afterwards, or let the subject announce a change to the screen already open.
class SkillLayerTest : public SkillFixture {
protected:
    void SetUp() override {
        SkillFixture::SetUp();
        if (HasFatalFailure()) return;
        // Set after the base SetUp, which provides app, and before a test shows the screen.
        app->getConfig().AddAttribEx("Sound/OpenUI") = "sound/open.ogg";
    }
    void TearDown() override {
        // The handler table is static and outlives the fixture. The ids are the ones the frame
        // test receives; clearing them here keeps its handlers from answering in later tests.
        for (unsigned short id : {298, 299, 302, 303}) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        SkillFixture::TearDown();
    }

    // The screen built from the bundle, shown for the hero on a tab.
    CSkillLayer* open(int page = 0, const stl::shared_ptr<Tessarine::QMHeroUnit>& master = nullptr) {
        // The order matters: the screen is hidden, gets its master and tab, and is then shown, so
        // it appears with its final content. Frames and toasts produced on the way are thrown
        // away, and a test sees only what it causes itself.
        CSkillLayer* made = build<CSkillLayer>(CSkillLayer::kLayoutPath);
        EXPECT_NE(nullptr, made);
        // The failure is recorded without leaving the test, because ASSERT cannot be used in a
        // function that returns a value. Callers therefore check the result for null.
        if (!made) return nullptr;
        made->setVisible(false);
        // Without a given master the player's own hero is used.
        made->SetMaster(master ? master : hero);
        if (page != 0) made->switchChildLayer(page, 0);
        made->setVisible(true);
        takeFrames();
        clearToasts();
        return made;
    }

    // Record ids of the grid's cells, in grid order.
    static std::vector<unsigned int> cellIds(CSkillLayer* screen) {
        std::vector<unsigned int> ids;
        const unsigned int count = screen->getGrid()->getUnitCounts();
        for (unsigned int i = 0; i < count; ++i) {
            SkillIconCtl* cell = screen->getCell(i);
            // A cell without a record gives 0 and is not skipped, so positions in the list stay
            // the same as in the grid.
            ids.push_back(cell && cell->getSkill() ? cell->getSkill()->ID : 0);
        }
        return ids;
    }
    // Looks for the record a cell shows now. After a raise from kBlade1 to kBlade2 the same cell
    // is found by kBlade2 and no longer by kBlade1; null means that no cell shows the id.
    static SkillIconCtl* cellOf(CSkillLayer* screen, unsigned int id) {
        const unsigned int count = screen->getGrid()->getUnitCounts();
        for (unsigned int i = 0; i < count; ++i) {
            SkillIconCtl* cell = screen->getCell(i);
            if (cell && cell->getSkill() && cell->getSkill()->ID == id) return cell;
        }
        return nullptr;
    }
    // A null cell, an absent part and a hidden one all give false. Only the part's own flag is
    // read, not that of the nodes above it.
    static bool part(SkillIconCtl* cell, int tag) {
        cocos2d::CCNode* node = cell ? getDeepChildByTag(cell, tag) : nullptr;
        return node && node->isVisible();
    }
    // The dot is searched among the cell's direct children, unlike the marks, which may lie deeper
    // in the cell's layout.
    static bool dot(SkillIconCtl* cell) {
        cocos2d::CCNode* node = cell ? cell->getChildByTag(CSkillLayer::kCellDotTag) : nullptr;
        return node && node->isVisible();
    }
    // The level-up mark: "" none, "on" in its colour, "grey" unaffordable.
    static std::string upMark(SkillIconCtl* cell) {
        Tessarine::CTTFLabel* mark =
            dynamic_cast<Tessarine::CTTFLabel*>(getDeepChildByTag(cell, SkillIconCtl::kCanUpLevTag));
        if (!mark || !mark->isVisible()) return "";
        // "grey" stands for any colour other than the one from the layout, so the exact shade is
        // not fixed here.
        const cocos2d::ccColor3B c = mark->getColor();
        const cocos2d::ccColor3B l = mark->layoutColor;
        return c.r == l.r && c.g == l.g && c.b == l.b ? "on" : "grey";
    }
    // The key mark's text, "" when no mark shows.
    static std::string keyMark(SkillIconCtl* cell) {
        // The number takes precedence when it is visible; "mark" is returned when only the mark's
        // picture shows.
        if (!part(cell, SkillIconCtl::kKeyMarkTag) && !part(cell, SkillIconCtl::kKeyNumberTag)) return "";
        return part(cell, SkillIconCtl::kKeyNumberTag) ? text(cell, SkillIconCtl::kKeyNumberTag) : "mark";
    }
    static bool chosenFrame(SkillIconCtl* cell) { return part(cell, SkillIconCtl::kChooseTag); }
    static void click(SkillIconCtl* cell) {
        // A fatal failure here leaves click and not the test, so the test goes on to its own
        // expectations.
        ASSERT_NE(nullptr, cell);
        const cocos2d::CCSize& size = cell->getContentSize();
        // Delivers the click event straight to the cell, at its centre and in its own coordinates,
        // past the touch dispatch of the scene.
        cell->rnOnNativeTouchEvent(cocos2d::CCPoint(size.width / 2, size.height / 2),
                                   static_cast<unsigned int>(cocos2d::kCCTouchEventClick), nullptr);
    }
    // Needs the tab to exist under the tab bar and the dot to be a direct child of it; if either
    // is absent the answer is false.
    bool tabDot(CSkillLayer* screen, int tabTag) {
        cocos2d::CCNode* tab = getDeepChildByTag(screen->getTabs(), tabTag);
        cocos2d::CCNode* node = tab ? tab->getChildByTag(CSkillLayer::kTabDotTag) : nullptr;
        return node && node->isVisible();
    }
    static bool pageShown(cocos2d::CCNode* page) { return page && page->isVisible(); }

public:
    // (id, first number) of each frame sent since the last call.
    struct Sent {
        // Public, unlike the rest of the helpers, so that the stream operator outside the class
        // can name the type.
        unsigned short id;
        int n1;
        bool operator==(const Sent& o) const { return id == o.id && n1 == o.n1; }
    };

protected:
    // takeFrames empties the record of sent frames, so a second call reports only what was sent in
    // between, and an empty result means that no request went out.
    std::vector<Sent> sent() {
        std::vector<Sent> out;
        for (const std::vector<unsigned char>& frame : takeFrames()) {
            // A buffer shorter than the header has no id to read and is left out before NetFrameId
            // looks at it.
            if (frame.size() < Tessarine::c_NetFrameHeaderSize) continue;
            const unsigned short id = Tessarine::NetFrameId(frame.data());
            if (id == 240) continue;  // the subject's operation log
            Tessarine::NetReadStream in(frame.data(), static_cast<unsigned long>(frame.size()));
            Tessarine::NetPacket_Int packet(id);
            // Each remaining frame must be readable as a packet with one integer. One that is not
            // fails the test with its id but is still listed.
            EXPECT_TRUE(packet.OnRead(in) && !in.error) << id;
            out.push_back({id, packet.n1});
        }
        return out;
    }

    // Success effects playing on a cell: its untagged pictures.
    static unsigned int effects(cocos2d::CCNode* cell) {
        unsigned int n = 0;
        // A node without children may have no list at all, which is why the loop checks the
        // pointer too.
        cocos2d::CCArray* list = cell ? cell->getChildren() : nullptr;
        for (unsigned int i = 0; list && i < list->count(); ++i) {
            cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(list->objectAtIndex(i));
            if (child->getTag() == cocos2d::kCCNodeTagInvalid && dynamic_cast<cocos2d::CCSprite*>(child)) ++n;
        }
        return n;
    }
};

// gtest finds this operator through the namespace of Sent, so it has to stay in skilllayer_test;
// it makes a failed comparison print ids and numbers.
std::ostream& operator<<(std::ostream& os, const SkillLayerTest::Sent& s) {
    return os << "{" << s.id << ", " << s.n1 << "}";
}

// ---- the grid ----

TEST_F(SkillLayerTest, LearnedFamiliesFirstInListOrderThenTheLearnableOnes) {
    // The skills most tests start from: the normal attack, the first levels of kBlade, kRoar and
    // kGuard, and kRage, with kBlade1 on key 1 and kGuard1 in slot 0.
    learnUsual();
    learnSilently(subject(), kGuard2);  // not the family's first unit: the family shows once
    bag(0, kBook, 1);
    struct Case {
        int page;
        int kind;
        std::vector<unsigned int> cells;
        unsigned int chosen;
    } cases[] = {
        // 突进 (level 10) can be learned, 风暴 (level 25) not.
        {0, CSkillLayer::kKindActive, {kNormal, kBlade1, kRoar1, kDash, kStorm}, kNormal},
        // 悟道 with its book before 禅定 (level 50).
        {1, CSkillLayer::kKindPassive, {kGuard1, kInsight, kZen}, kGuard1},
        {2, CSkillLayer::kKindXP, {kRage, kFury}, kRage},
    };
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    for (const Case& c : cases) {
        screen->switchChildLayer(c.page, 0);
        EXPECT_EQ(c.kind, screen->getKind()) << c.page;
        EXPECT_EQ(c.cells, cellIds(screen)) << c.page;
        EXPECT_EQ(c.chosen, screen->getChoosedSkillId()) << c.page;
        for (unsigned int id : c.cells) {
            // Goes over all cells of the tab, so it also proves that no second cell keeps the
            // frame.
            EXPECT_EQ(id == c.chosen, chosenFrame(cellOf(screen, id))) << c.page << " cell " << id;
            const bool learned = id == kNormal || id == kBlade1 || id == kRoar1 || id == kGuard1 || id == kRage;
            // Lock and bound unit are checked as opposites: a learned cell is unlocked and has its
            // unit, an unlearned one is locked and has none.
            EXPECT_EQ(!learned, cellOf(screen, id)->isLocked()) << c.page << " cell " << id;
            EXPECT_EQ(learned, static_cast<bool>(cellOf(screen, id)->getBindUnit())) << c.page << " cell " << id;
        }
    }
}

TEST_F(SkillLayerTest, WithNothingLearnedTheFirstLearnableFamilyIsChosen) {
    // A chosen id of 0 means that no family is learnable; then the first cell of the grid is
    // expected, whichever family that is.
    struct Case {
        const char* what;
        std::vector<unsigned int> list;
        bool book;
        unsigned int chosen;
    } cases[] = {
        {"level 50 listed first", {kZen, kGuard1}, false, kGuard1},
        {"the book makes 悟道 learnable", {kZen, kInsight}, true, kInsight},
        {"nothing learnable keeps a family chosen", {kZen, kInsight}, false, 0},
    };
    for (const Case& c : cases) {
        // The list is rebuilt before the screen is opened, because the new grid is filled from it.
        profession->LearnSkills[static_cast<Tessarine::SkillClassify>(Tessarine::c_LearnSkillKindPassive)].clear();
        for (unsigned int id : c.list)
            profession->LearnSkills[static_cast<Tessarine::SkillClassify>(Tessarine::c_LearnSkillKindPassive)]
                .push_back(Guid(id));
        // Takes out the book of the second row; otherwise kInsight would be learnable in the third
        // row too.
        clearBag();
        if (c.book) bag(0, kBook, 1);
        CSkillLayer* screen = open(1);
        ASSERT_NE(nullptr, screen);
        const std::vector<unsigned int> cells = cellIds(screen);
        ASSERT_EQ(2u, cells.size()) << c.what;
        if (c.chosen != 0) {
            EXPECT_EQ(c.chosen, screen->getChoosedSkillId()) << c.what;
            // Being learnable decides the order as well as the choice: kZen is listed first in the
            // first row but asks for level 50, so kGuard1 comes to the front.
            EXPECT_EQ(c.chosen, cells[0]) << c.what;
        } else {
            EXPECT_EQ(cells[0], screen->getChoosedSkillId()) << c.what;
        }
        // Screen and page each keep a chosen id, and the two have to agree after opening.
        EXPECT_EQ(screen->getChoosedSkillId(), screen->getPassivePage()->getChoosedSkillId()) << c.what;
    }
}

TEST_F(SkillLayerTest, AProfessionWithoutAListForTheKindShowsAnEmptyGrid) {
    learnUsual();
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    // The grid must have cells first, or the empty grid below would not show that the switch
    // cleared it.
    ASSERT_FALSE(cellIds(screen).empty());
    // The whole entry is erased, not just emptied, so the screen has to cope with a kind that the
    // profession does not know.
    profession->LearnSkills.erase(static_cast<Tessarine::SkillClassify>(Tessarine::c_LearnSkillKindXP));
    screen->switchChildLayer(2, 0);
    EXPECT_TRUE(cellIds(screen).empty());
    EXPECT_EQ(0u, screen->getChoosedSkillId());

    // A family missing from the table is left out.
    profession->LearnSkills[static_cast<Tessarine::SkillClassify>(Tessarine::c_LearnSkillKindXP)] = {Guid(99),
                                                                                                    Guid(kRage)};
    // The tab is already chosen; switching to it again must still fill the grid from the changed
    // list.
    screen->switchChildLayer(2, 0);
    EXPECT_EQ(std::vector<unsigned int>{kRage}, cellIds(screen));
}

TEST_F(SkillLayerTest, ASwitchWithALaterLevelChoosesItsFamilysCell) {
    learnUsual();
    // The family now has two learned units, and the cell stands for the first, so asking for
    // kGuard2 has to lead to kGuard1.
    learnSilently(subject(), kGuard2);
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    struct Case {
        int page;
        unsigned int asked;
        unsigned int chosen;
    } cases[] = {
        {1, kGuard2, kGuard1},  // the cell shows the family's first learned unit
        {0, kBlade3, kBlade1},
        {0, kRoar2, kRoar1},
        {0, kStorm, kStorm},  // not learned: the level-1 record's cell
    };
    for (const Case& c : cases) {
        // The second argument is the record to choose after the switch; elsewhere in these tests 0
        // leaves the choice to the screen.
        screen->switchChildLayer(c.page, static_cast<int>(c.asked));
        EXPECT_EQ(c.chosen, screen->getChoosedSkillId()) << c.asked;
        EXPECT_TRUE(chosenFrame(cellOf(screen, c.chosen))) << c.asked;
        // Read after the switch, since a page exists only once its tab has been shown. The rows
        // use pages 0 and 1, so two branches are enough.
        const unsigned int page = c.page == 0 ? screen->getActivePage()->getChoosedSkillId()
                                              : screen->getPassivePage()->getChoosedSkillId();
        EXPECT_EQ(c.chosen, page) << c.asked;
    }
}

// First levels that leave "Lv1" out stand for their families all the same: a
// later level finds its family's cell, and a raise plays on that cell and
// keeps it chosen.
TEST_F(SkillLayerTest, FirstLevelsWithoutLv1StandForTheirFamilies) {
    // Exchanged before learning and opening, so the learned units and the cells come from the same
    // table.
    useSkillTable(SkillTable(false));
    learnUsual();
    learnSilently(subject(), kGuard2);
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    struct Case {
        int page;
        unsigned int asked;
        unsigned int chosen;
    } cases[] = {
        {1, kGuard2, kGuard1},
        {0, kBlade3, kBlade1},
        {0, kRoar2, kRoar1},
        {0, kStorm, kStorm},  // not its neighbours, which name no Lv1 either
    };
    for (const Case& c : cases) {
        screen->switchChildLayer(c.page, static_cast<int>(c.asked));
        EXPECT_EQ(c.chosen, screen->getChoosedSkillId()) << c.asked;
        EXPECT_TRUE(chosenFrame(cellOf(screen, c.chosen))) << c.asked;
    }

    // Level 25 meets the 20 that kBlade2 asks.
    setLevel(25);
    screen->setChoosedSkillId(kBlade1);
    SkillIconCtl* blade = cellOf(screen, kBlade1);
    ASSERT_NE(nullptr, blade);
    // Unlike learnSilently, learn lets the subject tell the open screen, which then has to find
    // the right cell by itself.
    learn(kBlade2);
    // Compares pointers: the cell is the same object, rebound to the new record and not replaced.
    EXPECT_EQ(blade, cellOf(screen, kBlade2));
    EXPECT_EQ(kBlade2, screen->getChoosedSkillId());
    EXPECT_EQ(1u, effects(blade));
}

// A learned passive whose record names no Lv1 plays on its own cell, not on
// the first one that names none either.
TEST_F(SkillLayerTest, ALearnedPassiveWithoutLv1PlaysOnItsOwnCell) {
    useSkillTable(SkillTable(false));
    learnUsual();
    CSkillLayer* screen = open(1);
    ASSERT_NE(nullptr, screen);
    // kZen is unlearned and not the first cell of the tab, so an effect on kGuard1 would show that
    // the family was matched wrongly.
    learn(kZen);
    EXPECT_EQ(1u, effects(cellOf(screen, kZen)));
    EXPECT_EQ(0u, effects(cellOf(screen, kGuard1)));
}

TEST_F(SkillLayerTest, LevelUpMarksAndRedDotsOfLearnedCells) {
    learnUsual();
    struct Case {
        const char* what;
        // kRoar2 asks for two items and level 15. Two items at level 20 give "on", one item gives
        // "grey", and at level 14 there is no mark at all. The dot needs the affordable mark and a
        // key besides.
        unsigned int upItems;
        int level;
        bool roarOnKey;
        std::string mark;
        bool dot;
    } cases[] = {
        {"off the keys", 2, 20, false, "on", false},
        {"on a key", 2, 20, true, "on", true},
        {"on a key, one item short", 1, 20, true, "grey", false},
        {"below the next level", 2, 14, true, "", false},
    };
    for (const Case& c : cases) {
        clearBag();
        if (c.upItems) bag(3, kUpItem, c.upItems);
        setLevel(c.level);
        // Id 0 empties the key, so the skill does not stay there from the row before.
        setKey(2, c.roarOnKey ? static_cast<unsigned int>(kRoar1) : 0u);
        // A new screen is opened for each row, after bag, level and key are set, so the marks are
        // worked out from that state.
        CSkillLayer* screen = open();
        ASSERT_NE(nullptr, screen);
        SkillIconCtl* roar = cellOf(screen, kRoar1);
        EXPECT_EQ(c.mark, upMark(roar)) << c.what;
        EXPECT_EQ(c.dot, dot(roar)) << c.what;
        // The last level and the normal attack have nothing to raise.
        EXPECT_EQ("", upMark(cellOf(screen, kNormal))) << c.what;
    }
}

TEST_F(SkillLayerTest, ACellReusedForAnotherTabDropsItsMarks) {
    learnUsual();
    bag(3, kUpItem, 2);
    setKey(2, kRoar1);
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    // A dot must exist before the switch; without one there would be nothing to drop.
    ASSERT_TRUE(dot(cellOf(screen, kRoar1)));
    screen->switchChildLayer(2, 0);
    // Two rounds, because the XP tab shows two families, kRage and kFury.
    for (unsigned int i = 0; i < 2; ++i) {
        EXPECT_FALSE(dot(screen->getCell(i))) << i;
        EXPECT_EQ("", upMark(screen->getCell(i))) << i;
    }
    // kFury is not learned but takes the second place, where learned kBlade1 stood, so the old
    // unit must be gone from the cell.
    EXPECT_FALSE(static_cast<bool>(cellOf(screen, kFury)->getBindUnit()));
}

TEST_F(SkillLayerTest, CanLearnMarksOnThePassiveTabOnlyAndAClickLearns) {
    learnUsual();
    bag(0, kBook, 1);
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    SkillIconCtl* dash = cellOf(screen, kDash);  // learnable, but active
    EXPECT_FALSE(part(dash, SkillIconCtl::kCanLearnTag));
    EXPECT_FALSE(dot(dash));
    // kDash could be learned, but on the active tab a click only chooses it and no request may go
    // out.
    click(dash);
    EXPECT_EQ(kDash, screen->getChoosedSkillId());
    EXPECT_TRUE(sent().empty());

    screen->switchChildLayer(1, 0);
    SkillIconCtl* insight = cellOf(screen, kInsight);
    SkillIconCtl* zen = cellOf(screen, kZen);
    EXPECT_TRUE(part(insight, SkillIconCtl::kCanLearnTag));
    EXPECT_TRUE(dot(insight));
    EXPECT_FALSE(part(zen, SkillIconCtl::kCanLearnTag));
    EXPECT_FALSE(dot(zen));

    // kZen asks for level 50 and cannot be learned yet, so the click chooses it and sends nothing.
    click(zen);
    EXPECT_EQ(kZen, screen->getChoosedSkillId());
    EXPECT_TRUE(sent().empty());
    click(insight);
    EXPECT_EQ(kInsight, screen->getChoosedSkillId());
    // The same click chooses the family and asks to learn it. The extra parentheses keep the comma
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<Sent>{{299, static_cast<int>(kInsight)}}), sent());
}

TEST_F(SkillLayerTest, KeyMarksShowWhereEachSkillIsPut) {
    learnUsual();
    learnSilently(subject(), kGuard2);
    setKey(3, kRoar1);
    setPassive(2, kGuard1);
    // learnUsual leaves kGuard1 in slot 0. That slot is emptied so that the skill sits in slot 2
    // alone and the mark can only be "3".
    setPassive(0, 0);
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    struct Case {
        int page;
        unsigned int id;
        std::string mark;
    } cases[] = {
        {0, kNormal, ""},  // key 0 carries no number
        {0, kBlade1, "1"},
        {0, kRoar1, "3"},
        {0, kDash, ""},
        {1, kGuard1, "3"},  // slot n shows n + 1
        {1, kInsight, ""},
        {2, kRage, "√"},
        {2, kFury, ""},
    };
    for (const Case& c : cases) {
        screen->switchChildLayer(c.page, 0);
        EXPECT_EQ(c.mark, keyMark(cellOf(screen, c.id))) << c.page << " " << c.id;
    }
}

TEST_F(SkillLayerTest, TabRedDotsFollowTheSubject) {
    learnUsual();
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    struct Case {
        const char* what;
        unsigned int upItems;
        bool book;
    } cases[] = {
        {"nothing to do", 0, false},
        {"a key skill can be raised", 2, false},
        {"a passive skill can be learned", 0, true},
        {"both", 2, true},
    };
    // Raising a skill counts for the dot only while the skill is on a key, so kRoar1 is put on one
    // for all rows.
    setKey(2, kRoar1);
    // These remember whether each dot was expected at least once. The loop compares with the
    // subject's own answers, and a subject that always said no would otherwise pass.
    bool sawActive = false, sawPassive = false;
    for (const Case& c : cases) {
        clearBag();
        if (c.upItems) bag(3, kUpItem, c.upItems);
        if (c.book) bag(0, kBook, 1);
        // Called by hand because the bag is changed here with the screen already open, and the
        // dots are then asked for this state.
        screen->SetTabNotifyVisible();
        EXPECT_EQ(subject().IsShowActiveNotify(), tabDot(screen, CSkillLayer::kActiveTabTag)) << c.what;
        EXPECT_EQ(subject().IsShowPassiveNotify(), tabDot(screen, CSkillLayer::kPassiveTabTag)) << c.what;
        sawActive |= subject().IsShowActiveNotify();
        sawPassive |= subject().IsShowPassiveNotify();
    }
    EXPECT_TRUE(sawActive && sawPassive) << "the cases reach both dots";
}

// ---- tabs and buttons ----

TEST_F(SkillLayerTest, AClosedTabHidesEveryPageAndSaysTheRule) {
    learnUsual();
    setRule(16, 0, 0, 30);  // the XP tab opens at 30
    // Opened on the passive tab, so a built and visible page is there for the refused switch to
    // hide.
    CSkillLayer* screen = open(1);
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(pageShown(screen->getPassivePage()));
    screen->switchChildLayer(2, 0);
    // The toast must be the rule's own description, taken from the hero for the same rule number.
    EXPECT_EQ(hero->GetFuncOpenRuleDescription(static_cast<Tessarine::OpenMainBtnClassify>(16)).c_str(),
              lastToast());
    EXPECT_FALSE(pageShown(screen->getPassivePage()));
    EXPECT_FALSE(pageShown(screen->getActivePage()));
    EXPECT_EQ(nullptr, screen->getXPPage()) << "a refused tab builds no page";
    // The refusal leaves the tab bar and the kind on the passive tab although its page is hidden.
    EXPECT_EQ(1u, screen->getTabs()->getChoosedIndex());
    EXPECT_EQ(CSkillLayer::kKindPassive, screen->getKind());

    // The tab bar asks the same rule.
    clearToasts();
    // Goes through the tab bar instead of the screen. The toasts were cleared first, so the one
    // found next comes from this second refusal.
    EXPECT_FALSE(screen->getTabs()->activateBtn(2, true));
    EXPECT_FALSE(lastToast().empty());
    EXPECT_EQ(1u, screen->getTabs()->getChoosedIndex());
}

TEST_F(SkillLayerTest, TabsSwitchPagesAndBuildEachOnce) {
    learnUsual();
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(pageShown(screen->getActivePage()));
    // A page is built when its tab is first shown, so after opening only the active one exists.
    EXPECT_EQ(nullptr, screen->getPassivePage());
    ASSERT_TRUE(screen->getTabs()->activateBtn(1, true));
    EXPECT_EQ(CSkillLayer::kKindPassive, screen->getKind());
    Tessarine::PassiveSkillsLayer* passive = screen->getPassivePage();
    ASSERT_NE(nullptr, passive);
    EXPECT_TRUE(pageShown(passive));
    EXPECT_FALSE(pageShown(screen->getActivePage()));
    EXPECT_EQ(hero, passive->getMaster());
    EXPECT_EQ(screen, passive->getParent());
    ASSERT_TRUE(screen->getTabs()->activateBtn(2, true));
    EXPECT_TRUE(pageShown(screen->getXPPage()));
    EXPECT_FALSE(pageShown(passive));
    ASSERT_TRUE(screen->getTabs()->activateBtn(1, true));
    // The pointer is the same as on the first visit: going to another tab hides a page and coming
    // back shows it again without building a new one.
    EXPECT_EQ(passive, screen->getPassivePage());
    EXPECT_EQ(kGuard1, screen->getChoosedSkillId());
}

TEST_F(SkillLayerTest, UpgradeSendsTheNextLevelOrSaysItIsTheLast) {
    // kBlade3 is learned directly instead of the usual kBlade1, so the list holds a skill at its
    // last level, one with a single level and one that can still be raised.
    for (unsigned int id : {kNormal, kBlade3, kRoar1}) learnSilently(subject(), id);
    bag(3, kUpItem, 2);
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    struct Case {
        unsigned int chosen;
        std::vector<Sent> frames;
        std::string toast;
    } cases[] = {
        {kBlade3, {}, "该技能已达到最高等级"},
        {kNormal, {}, "该技能已达到最高等级"},
        {kRoar1, {{300, static_cast<int>(kRoar2)}}, ""},
    };
    for (const Case& c : cases) {
        clearToasts();
        screen->setChoosedSkillId(c.chosen);
        // Called with a null sender, so the handler must work from the chosen skill alone.
        screen->btnUpgradeSkillCallBack(nullptr);
        EXPECT_EQ(c.frames, sent()) << c.chosen;
        EXPECT_EQ(c.toast, lastToast()) << c.chosen;
    }
}

TEST_F(SkillLayerTest, StudyLearnsTheChosenFamilyOnThePassiveTabOnly) {
    learnUsual();
    bag(0, kBook, 1);
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    // kDash meets its level and is chosen, so the tab is the only thing that keeps the study
    // button from sending.
    screen->setChoosedSkillId(kDash);
    screen->btnStudySkillCallBack(nullptr);
    EXPECT_TRUE(sent().empty());
    // Chosen through the switch and not by a click, because a click on kInsight would send the
    // same request by itself.
    screen->switchChildLayer(1, kInsight);
    screen->btnStudySkillCallBack(nullptr);
    EXPECT_EQ((std::vector<Sent>{{299, static_cast<int>(kInsight)}}), sent());
}

TEST_F(SkillLayerTest, HandlersAreFoundByName) {
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    for (const char* name : {"tabPassiveSkills", "tabActiveSkills", "tabXPSkills", "btnUpgradeSkill",
                             "btnStudySkill", "btnClose", "btnQuestion"})
        EXPECT_NE(nullptr, screen->getMenuSelectorFunc(name)) << name;
    // A name that the screen does not handle gives null and not some default handler.
    EXPECT_EQ(nullptr, screen->getMenuSelectorFunc("btnSetXP"));
}

// ---- another hero ----

TEST_F(SkillLayerTest, AnotherHerosSkillsAreViewOnly) {
    learnUsual();
    bag(0, kBook, 1);
    // Both rules ask for level 99, so these tabs are closed to the player's hero. Viewing another
    // hero must open them all the same.
    setRule(13, 0, 0, 99);  // the own hero's passive tab is closed
    setRule(16, 0, 0, 99);
    stl::shared_ptr<Tessarine::QMHeroUnit> other = otherHero();
    learnSilently(*other->skillSubject, kNormal);
    learnSilently(*other->skillSubject, kStorm);
    // The keys take the units from the learned list, which holds them in the order they were
    // learned: kNormal first, kStorm second. Key 4 is what the mark "4" below comes from.
    other->skillSubject->shortcuts[0] = other->skillSubject->learned[0];
    other->skillSubject->shortcuts[4] = other->skillSubject->learned[1];
    CSkillLayer* screen = open(0, other);
    ASSERT_NE(nullptr, screen);
    EXPECT_FALSE(screen->isOwnMaster());

    auto* upgrade = dynamic_cast<Tessarine::CMenuTTFLabel*>(getDeepChildByTag(screen, CSkillLayer::kUpgradeTag));
    auto* study = dynamic_cast<Tessarine::CMenuTTFLabel*>(getDeepChildByTag(screen, CSkillLayer::kStudyTag));
    ASSERT_TRUE(upgrade && study);
    EXPECT_FALSE(upgrade->isEnabled());
    EXPECT_FALSE(study->isEnabled());
    EXPECT_FALSE(shown(screen, CSkillLayer::kGoldTag));
    EXPECT_FALSE(shown(screen, CSkillLayer::kCopperTag));
    // The viewed hero's families and keys.
    EXPECT_EQ((std::vector<unsigned int>{kNormal, kStorm, kBlade1, kRoar1, kDash}), cellIds(screen));
    EXPECT_EQ("4", keyMark(cellOf(screen, kStorm)));

    // The order ends on page 0, so each step is a real change of tab from the active tab on which
    // the screen opened.
    for (int page : {1, 2, 0}) {
        screen->switchChildLayer(page, 0);
        EXPECT_EQ(page, static_cast<int>(screen->getTabs()->getChoosedIndex())) << page;
    }
    // A tab closed by a rule would have left its description here.
    EXPECT_EQ("", lastToast());

    screen->switchChildLayer(1, 0);
    SkillIconCtl* insight = cellOf(screen, kInsight);
    EXPECT_FALSE(part(insight, SkillIconCtl::kCanLearnTag)) << "the player's own book counts for nothing here";
    // The click, the study button and the upgrade button are the three ways to a request, and all
    // of them are tried before sent is asked once.
    click(insight);
    screen->btnStudySkillCallBack(nullptr);
    screen->setChoosedSkillId(kNormal);
    screen->btnUpgradeSkillCallBack(nullptr);
    EXPECT_TRUE(sent().empty());

    // Back to the own hero: the buttons and icons come back.
    screen->SetMaster(hero);
    EXPECT_TRUE(upgrade->isEnabled());
    EXPECT_TRUE(shown(screen, CSkillLayer::kGoldTag));
    // The passive tab was chosen for the other hero; with the own hero back, for whom it is
    // closed, the first tab is expected.
    EXPECT_EQ(0u, screen->getTabs()->getChoosedIndex());
}

TEST_F(SkillLayerTest, TheScreenGoesWithoutLeavingASubscriptionBehind) {
    learnUsual();
    stl::shared_ptr<Tessarine::QMHeroUnit> other = otherHero();
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    // The master changes back and forth, so a subscription left over from any of the changes would
    // still point at the screen when it is gone.
    screen->SetMaster(other);
    screen->SetMaster(hero);
    screen->SetMaster(other);
    screen->removeFromParentAndCleanup(true);
    // The fixture's list must forget the screen that was just removed, so that nothing uses the
    // old pointer later.
    built.clear();
    // Neither subject nor the hero's money calls into the screen any more.
    learn(kDash);
    learnSilently(*other->skillSubject, kNormal);
    other->skillSubject->SynchLearnNewSkill(kStorm);
    money(5, 5);
    // Shows that the subject really handled the learning after the screen was gone.
    EXPECT_TRUE(subject().FindSkill(kDash, false));
}

// ---- the subject's answers ----

TEST_F(SkillLayerTest, ALearnedPassiveSkillUnlocksItsCellPlaysAndOffersTheSlotGuide) {
    learnUsual();
    // The guide is offered only while the first passive slot is empty, and learnUsual has filled
    // it.
    setPassive(0, 0);
    guideStep(330);
    CSkillLayer* screen = open(1);
    ASSERT_NE(nullptr, screen);
    SkillIconCtl* zen = cellOf(screen, kZen);
    ASSERT_TRUE(zen && zen->isLocked());
    learn(kZen);
    // The answer changes the cell where it stands and does not sort the grid again. The flag
    // remembers that the order may be out of date until the screen is next shown.
    EXPECT_TRUE(screen->isGridStale());
    zen = cellOf(screen, kZen);
    ASSERT_NE(nullptr, zen);
    EXPECT_FALSE(zen->isLocked());
    EXPECT_TRUE(zen->getBindUnit());
    EXPECT_EQ(1u, effects(zen)) << "the success effect";
    EXPECT_EQ(330u, shownGuide());

    // Shown again, the grid is rebuilt once.
    screen->setVisible(false);
    screen->setVisible(true);
    // Showing the screen rebuilt the grid and cleared the flag, so another showing has no reason
    // to rebuild.
    EXPECT_FALSE(screen->isGridStale());
}

TEST_F(SkillLayerTest, TheSlotGuideWaitsForAnEmptyFirstSlotAndTheActiveTabPlaysNothing) {
    learnUsual();
    guideStep(330);
    CSkillLayer* screen = open(1);
    ASSERT_NE(nullptr, screen);
    learn(kZen);  // slot 0 holds 铁壁
    EXPECT_EQ(0u, shownGuide());
    // The occupied slot holds back the guide but not the success effect.
    EXPECT_EQ(1u, effects(cellOf(screen, kZen)));

    screen->switchChildLayer(0, 0);
    learn(kDash);
    ASSERT_NE(nullptr, cellOf(screen, kDash));
    EXPECT_FALSE(cellOf(screen, kDash)->isLocked());
    // On the active tab the cell is unlocked in the same way, but without the effect.
    EXPECT_EQ(0u, effects(cellOf(screen, kDash)));
}

TEST_F(SkillLayerTest, ARaisedSkillRebindsItsCellAndStaysChosen) {
    learnUsual();
    // Level 25 lies between the 20 for kBlade2 and the 30 for kBlade3. The mark is therefore "on"
    // before the raise and gone after it.
    setLevel(25);
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    screen->setChoosedSkillId(kBlade1);
    SkillIconCtl* blade = cellOf(screen, kBlade1);
    ASSERT_NE(nullptr, blade);
    EXPECT_EQ("on", upMark(blade));
    // The starting count, so that the single effect further down must come from the raise.
    EXPECT_EQ(0u, effects(blade));
    learn(kBlade2);
    ASSERT_EQ(blade, cellOf(screen, kBlade2)) << "the same cell, rebound";
    EXPECT_EQ(kBlade2, screen->getChoosedSkillId());
    EXPECT_TRUE(chosenFrame(blade));
    ASSERT_TRUE(blade->getBindUnit());
    // The cell's bound unit has to follow to the new record, not only the id by which the cell is
    // found.
    EXPECT_EQ(kBlade2, blade->getBindUnit()->GetSkillAttribute()->ID);
    EXPECT_EQ("", upMark(blade)) << "level 3 needs level 30";
    EXPECT_EQ(1u, effects(blade));
    EXPECT_EQ("1", keyMark(blade)) << "the key keeps the raised unit";
}

TEST_F(SkillLayerTest, KeyAndSlotAnswersRefreshThePagesAndMarks) {
    learnUsual();
    // Opened on the passive tab and then switched to the active one, so both pages are built
    // before the answers arrive.
    CSkillLayer* screen = open(1);
    ASSERT_NE(nullptr, screen);
    screen->switchChildLayer(0, 0);
    // The skill comes first and the key second; both the mark on the cell and the key on the page
    // must show the result.
    subject().SynchShortcutKey(kRoar1, 3);
    EXPECT_EQ("3", keyMark(cellOf(screen, kRoar1)));
    ASSERT_TRUE(screen->getActivePage()->getKey(3)->getBindUnit());
    EXPECT_EQ(kRoar1, screen->getActivePage()->getKey(3)->getBindUnit()->GetSkillAttribute()->ID);

    screen->switchChildLayer(1, 0);
    // kGuard1 leaves slot 0 first, so its mark can only come from slot 4, which is shown as "5".
    setPassive(0, 0);
    subject().OnSetPassiveSkill(kGuard1, 4);
    EXPECT_EQ("5", keyMark(cellOf(screen, kGuard1)));
    ASSERT_TRUE(screen->getPassivePage()->getSlot(4)->getBindUnit());
}

TEST_F(SkillLayerTest, AnswersArrivingAsFramesReachTheOpenScreen) {
    learnUsual();
    Tessarine::RegisterSkillPacketHandlers();
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    // Feeds bytes in where the client's received data enters. The frame is copied because that
    // call takes a writable buffer and the lambda's argument is const.
    auto receive = [&](const std::vector<unsigned char>& frame) {
        std::vector<unsigned char> bytes = frame;
        app->onReceiveClientData(&app->getGameClient(), bytes.data(), static_cast<long>(bytes.size()));
    };
    receive(test_support::IntIntPacketFrame(298, kRoar1, 2));
    EXPECT_EQ("2", keyMark(cellOf(screen, kRoar1)));

    receive(test_support::IntPacketFrame(299, kDash));
    ASSERT_NE(nullptr, cellOf(screen, kDash));
    EXPECT_FALSE(cellOf(screen, kDash)->isLocked());
    // kDash keeps its place after the learned ones; being unlocked does not move any cell.
    EXPECT_EQ((std::vector<unsigned int>{kNormal, kBlade1, kRoar1, kDash, kStorm}), cellIds(screen));

    screen->setChoosedSkillId(kBlade1);
    // The same packet id reports a raise: for a later level of a known family the cell is rebound
    // and the choice moves from kBlade1 to kBlade2.
    receive(test_support::IntPacketFrame(299, kBlade2));
    EXPECT_EQ(kBlade2, screen->getChoosedSkillId());
    EXPECT_NE(nullptr, cellOf(screen, kBlade2));

    screen->switchChildLayer(1, 0);
    setPassive(0, 0);
    receive(test_support::IntIntPacketFrame(302, kGuard1, 1));
    EXPECT_EQ("2", keyMark(cellOf(screen, kGuard1)));

    screen->switchChildLayer(2, 0);
    setXP(0);
    // The XP skill was taken off directly in the subject, so the marks are refreshed by hand. The
    // empty mark then proves that the following frame sets it.
    screen->updateSetMark();
    EXPECT_EQ("", keyMark(cellOf(screen, kRage)));
    receive(test_support::IntPacketFrame(303, kRage));
    EXPECT_EQ("√", keyMark(cellOf(screen, kRage)));
}

// ---- money, guides, show and failure rules ----

TEST_F(SkillLayerTest, MoneyIsWrittenAndALossBlinks) {
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    auto* gold = dynamic_cast<Tessarine::IconValueCtl*>(getDeepChildByTag(screen, CSkillLayer::kGoldTag));
    auto* copper = dynamic_cast<Tessarine::IconValueCtl*>(getDeepChildByTag(screen, CSkillLayer::kCopperTag));
    ASSERT_TRUE(gold && copper);
    // The fixture's hero starts with 1000 gold and 100000 copper, and opening the screen has
    // already written both.
    EXPECT_EQ(Tessarine::MoneyConvert(1000).c_str(), text(gold, Tessarine::IconValueCtl::kLabelTag));
    EXPECT_EQ(Tessarine::MoneyConvert(100000).c_str(), text(copper, Tessarine::IconValueCtl::kLabelTag));
    struct Case {
        Tessarine::MoneyClassify kind;
        int amount;
        int delta;
        Tessarine::IconValueCtl* icon;
        bool blinks;
    } cases[] = {
        {Tessarine::MoneyClassify_Gold, 1234567, 20, gold, false},
        {Tessarine::MoneyClassify_Copper, 42, -7, copper, true},
    };
    for (const Case& c : cases) {
        // Two seconds let an earlier blink run out, so the actions counted afterwards belong to
        // this change.
        run(2.0f);
        screen->OnMoneyChanged(c.kind, c.amount, c.delta);
        EXPECT_EQ(Tessarine::MoneyConvert(c.amount).c_str(), text(c.icon, Tessarine::IconValueCtl::kLabelTag));
        // The sign of the change decides: +20 must start no action on the label and -7 must start
        // one.
        EXPECT_EQ(c.blinks, c.icon->valueLabel->numberOfRunningActions() > 0) << c.amount;
    }
    // The hero's own money event reaches the shown screen, and not the hidden one.
    money(777, 1000);
    EXPECT_EQ(Tessarine::MoneyConvert(777).c_str(), text(copper, Tessarine::IconValueCtl::kLabelTag));
    screen->setVisible(false);
    money(888, 1000);
    // The label still reads 777, the amount from before the screen was hidden.
    EXPECT_EQ(Tessarine::MoneyConvert(777).c_str(), text(copper, Tessarine::IconValueCtl::kLabelTag));
}

TEST_F(SkillLayerTest, TheShowGuideLeadsToItsFollowUpOnTheCellsClick) {
    learnUsual();
    // The second number is the grid index of the cell the guide points at: 1 is kBlade1 here,
    // after the normal attack at 0.
    guideStep(320, 1);  // 300 has no row: the next step is offered
    guideStep(321);
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(320u, shownGuide());
    // The code joins the follow-up step and the skill to be clicked: 321 in the upper part (321 <<
    // 16 is 21037056) and the record id added below it.
    EXPECT_EQ((321u << 16) + kBlade1, screen->getGuideCode());
    click(cellOf(screen, kRoar1));
    EXPECT_EQ(0u, shownGuide()) << "another cell only closes the guide";
    // The guide window is already closed by the click before, but the stored code is still there,
    // so the right cell leads on to step 321.
    click(cellOf(screen, kBlade1));
    EXPECT_EQ(321u, shownGuide());
}

TEST_F(SkillLayerTest, AShowGuideOnALockedCellIsNotOffered) {
    learnUsual();
    // Index 3 is the cell after kNormal, kBlade1 and kRoar1.
    guideStep(300, 3);  // 突进, not learned
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(0u, shownGuide());
    // No code is stored either, so a later click on the cell has no follow-up to open.
    EXPECT_EQ(0u, screen->getGuideCode());
}

TEST_F(SkillLayerTest, MissingPartsAreLoggedAndAMissingTabBarFailsTheBuild) {
    const std::string bundled = std::string(TESSARINE_BUNDLE_DIR) + "/" + CSkillLayer::kLayoutPath;
    struct Case {
        const char* what;
        // Each pair is a text to find in the layout and its replacement. Giving a node another tag
        // makes the screen unable to find it while the file stays well formed.
        std::vector<std::pair<std::string, std::string>> edits;
        bool builds;
        // Null where no message is checked, which is the row whose screen is not built.
        const char* log;
    } cases[] = {
        {"no grid", {{"t=\"12001\"", "t=\"92001\""}}, true,
         "CSkillLayer::initAfterCreate faild : cannot find node by tag[12001]"},
        {"no grid, no copper: the last is said", {{"t=\"12001\"", "t=\"92001\""}, {"t=\"10712\"", "t=\"90712\""}},
         true, "CSkillLayer::initAfterCreate faild : cannot find node by tag[10712]"},
        {"no tab bar", {{"t=\"31001\"", "t=\"91001\""}}, false, nullptr},
    };
    learnUsual();
    for (const Case& c : cases) {
        // Cleared for each row, so a line written for the previous layout cannot satisfy this one.
        main_layer_test_support::mainLog().clear();
        const std::string path = editedLayout(bundled, c.edits, "skill_edited.xml");
        CSkillLayer* screen = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CSkillLayer>(
            path.c_str(), mainLayer);
        EXPECT_EQ(c.builds, screen != nullptr) << c.what;
        if (!screen) continue;
        // The screen was not made by the fixture's build, so it is added to the fixture's list by
        // hand.
        built.push_back(screen);
        if (c.log) {
            EXPECT_TRUE(main_layer_test_support::mainLogged(c.log)) << c.what;
        }
        EXPECT_FALSE(main_layer_test_support::mainLogged("tag[10711]")) << c.what;
        // What needs the missing part does nothing.
        screen->SetMaster(hero);
        // From here on the calls need only return without failing; with the grid or the copper
        // icon absent there is nothing to compare.
        screen->setVisible(true);
        screen->OnMoneyChanged(Tessarine::MoneyClassify_Copper, 5, -1);
        learn(kDash);
        // Takes kDash out again, which learn has just put at the end, so the next row starts from
        // the usual skills.
        subject().learned.pop_back();
    }
}

// ---- pictures ----

class SkillLayerRender : public SkillLayerTest {
protected:
    // Asks the fixture for offscreen drawing, which the pixel reads and screenshots below depend
    // on.
    bool offscreen() const override { return true; }
};

TEST_F(SkillLayerRender, TheThreeTabs) {
    learnUsual();
    bag(0, kBook, 1);
    bag(3, kUpItem, 2);
    setKey(2, kRoar1);
    CSkillLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    // What the pictures are for: each tab's families, learned ones first,
    // the first chosen, and the keys the learned skills sit on.
    const struct {
        int page;
        const char* name;
        int kind;
        std::vector<unsigned int> cells;
        // Runs parallel to cells: the mark at an index belongs to the cell at the same index, ""
        // where the skill is on no key.
        std::vector<const char*> keys;
    } tabs[] = {
        {0, "active", CSkillLayer::kKindActive, {kNormal, kBlade1, kRoar1, kDash, kStorm}, {"", "1", "2", "", ""}},
        {1, "passive", CSkillLayer::kKindPassive, {kGuard1, kInsight, kZen}, {"1", "", ""}},
        {2, "xp", CSkillLayer::kKindXP, {kRage, kFury}, {"√", ""}},
    };
    for (const auto& tab : tabs) {
        screen->switchChildLayer(tab.page, 0);
        ASSERT_TRUE(deliverPictures());
        // Ten frames of a thirtieth of a second let the tab settle, and the second delivery brings
        // pictures requested during them before the last two frames draw.
        renderer.runFrames(10, 1.0f / 30);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("SkillLayerRender", tab.name));
        EXPECT_EQ(tab.kind, screen->getKind()) << tab.name;
        // Fatal on purpose: the lines below look cells up by these ids and would report the same
        // difference several times over.
        ASSERT_EQ(tab.cells, cellIds(screen)) << tab.name;
        EXPECT_EQ(tab.cells[0], screen->getChoosedSkillId()) << tab.name;
        EXPECT_TRUE(chosenFrame(cellOf(screen, tab.cells[0]))) << tab.name;
        for (size_t i = 0; i < tab.cells.size(); ++i)
            EXPECT_EQ(tab.keys[i], keyMark(cellOf(screen, tab.cells[i]))) << tab.name << " cell " << i;
    }
}

}  // namespace skilllayer_test
