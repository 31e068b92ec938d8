// The arena top list built from the sample bundle: the nine cells with their
// badges and the list's players and NPCs, the player-action popup over a
// tapped player (look, chat, add a friend, oneself), the rank award rows
// against the best rank (colours, buttons, received marks, the server's
// confirmation, short and empty tables), claiming (147), the item popup,
// the three ranking requests on show (157), the parts the build needs, and a
// picture.

#include "ui/screens/main/TopListLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MainLayerTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "engine/RenderTestSupport.h"
#include "net/NetDispatch.h"
#include "net/packets/ArenaPackets.h"
#include "subject/QMAthleticsSubject.h"
#include "support/GameTestSupport.h"
#include "tables/CsvReader.h"
#include "tables/CsvTables.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TopListUnit.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "ui/screens/main/TopListBtn.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace toplistlayer_test {

using capturing_app_support::Bytes;
using capturing_app_support::Frame;
using capturing_app_support::Str;
using capturing_app_support::ZigZag;
using main_layer_test_support::MainLayerFixture;
using main_layer_test_support::mainLogged;
using Tessarine::NetPacket_AthleticsTopList;
using Tessarine::QMAthleticsSubject;
using Tessarine::TopAwardListUnit;
using Tessarine::TopListBtn;
using Tessarine::TopListLayer;
using Tessarine::TopListUnit;
using Tessarine::NodeUtil::getDeepChildByTag;
using test_support::TakeToast;

// The award rows turn these guids into names and icons through the item table, so both must have a
// record in the sample bundle. The names beside them are what the item name labels are compared
// with.
const char* const kChest = "1A000009-0000-0000-0000-000000000009";     // 竞技宝箱
const char* const kTreasure = "1A00000B-0000-0000-0000-00000000000B";  // 百宝箱

// value1 is the rank to reach and value2 the copper. A null item leaves the guid as the default
// constructor made it, which is how the tests get an award without an item.
Tessarine::TopListAwardAtt Award(int threshold, int copper, const char* item) {
    Tessarine::TopListAwardAtt row;
    row.value1 = threshold;
    row.value2 = copper;
    if (item) row.itemGuid = _String2Guid(item);
    return row;
}

std::string Text(cocos2d::CCNode* owner, int tag) {
    cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(getDeepChildByTag(owner, tag));
    return label && label->getString() ? label->getString() : "<none>";
}

// Nine entries: an NPC first, then players of the three professions.
NetPacket_AthleticsTopList SampleList() {
    // 146 is the packet id, used when the list travels through the dispatcher in TopListInTown.
    // The other tests hand the struct straight to SetTopList.
    NetPacket_AthleticsTopList list(146);
    // The loop below indexes this array up to c_RowCount, so the array needs at least that many
    // names.
    const char* names[] = {"山贼",   "风清扬", "林平之", "任盈盈", "令狐冲",
                           "岳灵珊", "田伯光", "向问天", "曲非烟"};
    for (unsigned int i = 0; i < NetPacket_AthleticsTopList::c_RowCount; ++i) {
        list.units[i].roleName = names[i];
        // Powers fall by 700 a place: 9000 for entry 0, 8300 for entry 1, down to 3400 for entry
        // 8.
        list.units[i].combatPower = 9000 - 700 * i;
        // Profession 0 marks the NPC. Entries 1 to 8 cycle through 1, 2, 3: entry 5, for example,
        // gets 1 + 4 % 3 = 2.
        list.units[i].profession = static_cast<unsigned char>(i == 0 ? 0 : 1 + (i - 1) % 3);
        // One field serves both kinds of entry. Every cell is later expected to have a figure, so
        // both values have to lead to one.
        list.units[i].fashionOrNpcId = i == 0 ? 3 : 1;
    }
    return list;
}

// Gives the hero an athletics subject and replaces the global award table with three known rows.
// The dialog reads both when its award list is refreshed, so a test changes the subject or the
// table first and calls RefreshArwardList afterwards.
class TopListTest : public MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        athletics = stl::shared_ptr<QMAthleticsSubject>::make();
        // The hero and the fixture share this subject: what a test writes to athletics->bestRank
        // or awardFlags is what the dialog finds through the hero.
        ASSERT_TRUE(hero->AddSubject(athletics));
        // Room in the bag for the award items.
        ASSERT_TRUE(hero->GetWallet(Tessarine::Wallet_1));
        hero->GetWallet(Tessarine::Wallet_1)->ResizeSlot(8, Tessarine::WalletSynch_Silent);
        // The table is global to the process. It is kept here and put back in TearDown, so neither
        // these rows nor a test's own edits reach other tests.
        savedAwards = Tessarine::theAtt.topListAwards;
        // The thresholds 10, 20 and 100 let one best rank reach some rows and miss others. The
        // third row has no item, for the paths that must cope without one.
        Tessarine::theAtt.topListAwards = {Award(10, 1000, kChest), Award(20, 2000, kTreasure),
                                           Award(100, 500, nullptr)};
        // A failed ASSERT inside a helper returns from the helper alone, so the wrapper is needed
        // to stop SetUp as well. The later takeFrames calls depend on this capture.
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    }
    void TearDown() override {
        Tessarine::theAtt.topListAwards = savedAwards;
        MainLayerFixture::TearDown();
    }

    // Goes through the same layout loader as the game, so the result is null when the dialog
    // refuses its layout. Tests pass another path to try edited copies.
    TopListLayer* build(const char* path = TopListLayer::kLayoutPath) {
        return Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<TopListLayer>(path, scene);
    }
    // Looks the row up on each call, so tests need not hold a row pointer across a
    // RefreshArwardList.
    static TopAwardListUnit* row(TopListLayer* dialog, unsigned int i) {
        return dynamic_cast<TopAwardListUnit*>(dialog->getAwardGrid()->getUnit(i));
    }
    static cocos2d::CCMenuItem* receiveButton(TopAwardListUnit* r) {
        return dynamic_cast<cocos2d::CCMenuItem*>(getDeepChildByTag(r, TopAwardListUnit::kReceiveButtonTag));
    }
    // Both signs are required. A row whose rank is not reached also has a disabled button, so the
    // button alone could not tell "taken" from "not yet earned".
    static bool received(TopAwardListUnit* r) {
        cocos2d::CCNode* mark = getDeepChildByTag(r, TopAwardListUnit::kReceivedMarkTag);
        return mark && mark->isVisible() && !receiveButton(r)->isEnabled();
    }
    // The fallback colour is neither the green nor the red the tests expect, so a missing label
    // fails the comparison.
    static cocos2d::ccColor3B thresholdColour(TopAwardListUnit* r) {
        cocos2d::CCLabelTTF* label =
            dynamic_cast<cocos2d::CCLabelTTF*>(getDeepChildByTag(r, TopAwardListUnit::kThresholdTag));
        return label ? label->getColor() : cocos2d::ccc3(1, 2, 3);
    }
    // Converts the middle of the node's own box to world space, which makes nodes under different
    // parents comparable.
    static cocos2d::CCPoint worldCentre(cocos2d::CCNode* node) {
        const cocos2d::CCSize& size = node->getContentSize();
        return node->convertToWorldSpace(cocos2d::CCPoint(size.width / 2, size.height / 2));
    }

    stl::shared_ptr<QMAthleticsSubject> athletics;
    std::vector<Tessarine::TopListAwardAtt> savedAwards;
};

TEST_F(TopListTest, NineCellsShowTheirPlacesAndThePopupWaitsHidden) {
    TopListLayer* dialog = build();
    ASSERT_NE(nullptr, dialog) << "the sample layout builds";
    // The first place is a node of its own outside the cell grid. Cells 1 to 8 are the grid's
    // units 0 to 7, hence eight units for nine cells and the i - 1 below.
    EXPECT_EQ(dialog->getCell(0), getDeepChildByTag(dialog, TopListLayer::kFirstCellTag));
    ASSERT_EQ(8u, dialog->getCellGrid()->getUnitCount());
    for (unsigned int i = 0; i < TopListLayer::kCellCount; ++i) {
        SCOPED_TRACE(i);
        TopListUnit* cell = dialog->getCell(i);
        ASSERT_NE(nullptr, cell);
        if (i > 0) {
            EXPECT_EQ(cell, dialog->getCellGrid()->getUnit(i - 1));
        }
        // Places are shown counting from one: cell 0 reads 第1名 and cell 8 reads 第9名.
        EXPECT_EQ("第" + std::to_string(i + 1) + "名", Text(cell, TopListUnit::kPlaceTag));
        cocos2d::CCNode* badge = getDeepChildByTag(cell, TopListUnit::kBadgeTag);
        ASSERT_NE(nullptr, badge);
        EXPECT_NE(nullptr, badge->getChildByTag(-3)) << "every place has its badge";
    }
    // kCellCount is the first index past the end, and the getter must answer it with null.
    EXPECT_EQ(nullptr, dialog->getCell(TopListLayer::kCellCount));
    ASSERT_NE(nullptr, dialog->getPopup());
    EXPECT_EQ(dialog, dialog->getPopup()->getParent());
    EXPECT_FALSE(dialog->getPopup()->isVisible());
    EXPECT_TRUE(takeFrames().empty()) << "building sends nothing";
}

// Each case spoils one required part in a copy of the bundle's layout. The build must then return
// null and log the tag it could not find.
TEST_F(TopListTest, WithoutItsPartsTheDialogIsNotBuilt) {
    const std::string bundled = std::string(TESSARINE_BUNDLE_DIR) + "/" + TopListLayer::kLayoutPath;
    const struct {
        const char* what;
        // Pairs of text to find and text to put in its place. The third case takes tag 2002 from
        // the award grid and gives it to the cell grid, so a node with that tag exists but outside
        // the award scroll, and 2002 must still be reported.
        std::vector<std::pair<std::string, std::string>> edits;
        const char* logged;
    } cases[] = {
        {"no award scroll", {{"t=\"2001\"", "t=\"2005\""}}, "cannot find node by tag[2001]"},
        {"no award grid", {{"t=\"2002\"", "t=\"2005\""}}, "cannot find node by tag[2002]"},
        // The award grid outside the scroll's container does not count.
        {"award grid outside the scroll",
         {{"t=\"2002\"", "t=\"2005\""}, {"t=\"1002\"", "t=\"2002\""}},
         "cannot find node by tag[2002]"},
        {"no cell grid", {{"t=\"1002\"", "t=\"1005\""}}, "cannot find node by tag[1002]"},
        {"the cell grid is no grid",
         {{"ctype=\"grid\" t=\"1002\"", "ctype=\"node\" t=\"1002\""}},
         "cannot find node by tag[1002]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases expect the same message, so a line left over from the previous case could
        // hide a failure in this one.
        main_layer_test_support::mainLog().clear();
        const std::string path = editedLayout(bundled, c.edits, "toplist_edited.xml");
        EXPECT_EQ(nullptr, build(path.c_str()));
        EXPECT_TRUE(mainLogged(c.logged));
    }
}

TEST_F(TopListTest, ShowingAsksForTheThreeRankings) {
    TopListLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    // Hiding first makes the later setVisible(true) a real change from hidden to shown. Hiding
    // itself must send nothing.
    dialog->setVisible(false);
    EXPECT_TRUE(takeFrames().empty());
    app->sounds.clear();
    dialog->setVisible(true);
    // One packet 157 for each ranking, with the values 0, 1 and 2. The vectors are compared whole,
    // so order matters and an extra frame would fail.
    EXPECT_EQ((std::vector<Bytes>{Frame(157, ZigZag(0)), Frame(157, ZigZag(1)), Frame(157, ZigZag(2))}),
              takeFrames());
    EXPECT_EQ(1u, app->sounds.size()) << "the opening sound";
}

TEST_F(TopListTest, TheListFillsTheCellsAndOnlyPlayersOpenThePopup) {
    TopListLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    NetPacket_AthleticsTopList list = SampleList();
    dialog->SetTopList(list);
    EXPECT_EQ("山贼", Text(dialog->getCell(0), TopListUnit::kNameTag));
    // The label joins a fixed prefix and the number, here the 9000 of entry 0.
    EXPECT_EQ("战力:9000", Text(dialog->getCell(0), TopListUnit::kPowerTag));
    EXPECT_EQ("曲非烟", Text(dialog->getCell(8), TopListUnit::kNameTag));
    for (unsigned int i = 0; i < TopListLayer::kCellCount; ++i)
        EXPECT_NE(nullptr, dialog->getCell(i)->getFigure()) << i;

    TopListBtn* popup = dialog->getPopup();
    // The NPC's cell: a click reaches the dialog, which opens nothing.
    dialog->getCell(0)->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr);
    EXPECT_FALSE(popup->isVisible());
    // The callback takes any CCObject, so it must tolerate null and an object that is not a cell,
    // here the dialog itself. Neither may open the popup.
    dialog->btnTopListUnitCallback(nullptr);
    dialog->btnTopListUnitCallback(dialog);
    EXPECT_FALSE(popup->isVisible());

    // A player's cell: the popup over it with the cell's name.
    TopListUnit* cell = dialog->getCell(5);
    cell->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr);
    ASSERT_TRUE(popup->isVisible());
    // Cell 5 shows entry 5 of the sample list. The popup keeps that name as the target of its
    // buttons.
    EXPECT_EQ(std::string("岳灵珊"), popup->getTargetName().c_str());
    cocos2d::CCNode* panel = getDeepChildByTag(popup, TopListBtn::kPanelTag);
    ASSERT_NE(nullptr, panel);
    // The panel is centred on the tapped cell. Both centres are taken in world space, and half a
    // point is allowed for rounding.
    const cocos2d::CCPoint a = worldCentre(panel), b = worldCentre(cell);
    EXPECT_NEAR(b.x, a.x, 0.5f);
    EXPECT_NEAR(b.y, a.y, 0.5f);
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(TopListTest, ThePopupLooksChatsAndBefriendsOthersButNotOneself) {
    TopListLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    NetPacket_AthleticsTopList list = SampleList();
    // Entry 2 gets the hero's own name, which is what turns the second case below into looking at
    // oneself.
    list.units[2].roleName = "Hero";
    dialog->SetTopList(list);
    TopListBtn* popup = dialog->getPopup();
    // Each case taps a cell and then calls one popup handler through its member pointer. An empty
    // frame list means nothing may be sent, and an empty toast means no message may appear.
    const struct {
        const char* what;
        unsigned int cell;
        void (TopListBtn::*press)(cocos2d::CCObject*);
        std::vector<Bytes> frames;
        const char* toast;
    } cases[] = {
        {"look at another", 1, &TopListBtn::btnInfo, {Frame(52, Str("风清扬"))}, ""},
        {"look at oneself", 2, &TopListBtn::btnInfo, {}, "这是自己"},
        {"befriend", 3, &TopListBtn::btnAddFriend, {Frame(121, Str("任盈盈"))}, ""},
        {"chat", 4, &TopListBtn::btnChat, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every press closes the popup, even a refused one, so each case has to open it again over
        // its own cell.
        dialog->btnTopListUnitCallback(dialog->getCell(c.cell));
        ASSERT_TRUE(popup->isVisible());
        (popup->*c.press)(nullptr);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(c.frames, takeFrames());
        EXPECT_EQ(c.toast, TakeToast());
    }
}

// A row counts as reached when the best rank is not larger than its threshold, since a smaller
// rank is better. Rank 12 misses 10 but reaches 20 and 100, rank 10 just reaches 10, and 101
// misses all three. Rank 0 leaves every row reached.
TEST_F(TopListTest, AwardRowsFollowTheBestRank) {
    const cocos2d::ccColor3B green = cocos2d::ccc3(0, 255, 0), red = cocos2d::ccc3(255, 20, 20);
    const struct {
        unsigned int best;
        bool reached[3];  // thresholds 10, 20, 100
    } cases[] = {
        {12, {false, true, true}},
        {10, {true, true, true}},
        {101, {false, false, false}},
        {0, {true, true, true}},  // no best rank yet
    };
    TopListLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best);
        athletics->bestRank = c.best;
        // Changing the subject alone does not touch the rows. The refresh is what carries the new
        // best rank into them.
        dialog->RefreshArwardList();
        ASSERT_EQ(3u, dialog->getAwardGrid()->getUnitCount());
        for (unsigned int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            TopAwardListUnit* r = row(dialog, i);
            ASSERT_NE(nullptr, r);
            // A row's tag is its index in the award table, and its host is the dialog that listed
            // it.
            EXPECT_EQ(static_cast<int>(i), r->getTag());
            EXPECT_EQ(dialog, r->getHost());
            EXPECT_EQ(c.reached[i], receiveButton(r)->isEnabled());
            const cocos2d::ccColor3B want = c.reached[i] ? green : red;
            const cocos2d::ccColor3B got = thresholdColour(r);
            // The channels are compared one by one. They are bytes, so the message casts them to
            // int to print numbers instead of characters.
            EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
                << int(got.r) << "," << int(got.g) << "," << int(got.b);
            // No award flag is set in this test, so even a row with a disabled button must not
            // count as received.
            EXPECT_FALSE(received(r));
        }
    }
    TopAwardListUnit* first = row(dialog, 0);
    EXPECT_EQ("排名达到：10", Text(first, TopAwardListUnit::kThresholdTag));
    // The value sits in a control nested in the row, with a label tag of its own. The search
    // therefore finds the control first and then the label inside it.
    EXPECT_EQ("1000", Text(getDeepChildByTag(first, TopAwardListUnit::kValueTag),
                           Tessarine::IconValueCtl::kLabelTag));
    EXPECT_EQ("竞技宝箱", Text(first, TopAwardListUnit::kItemNameTag));
    EXPECT_NE(nullptr, getDeepChildByTag(first, TopAwardListUnit::kItemButtonTag)->getChildByTag(-3));
    EXPECT_EQ("百宝箱", Text(row(dialog, 1), TopAwardListUnit::kItemNameTag));
    EXPECT_EQ("排名达到：100", Text(row(dialog, 2), TopAwardListUnit::kThresholdTag));
    EXPECT_EQ(" ", Text(row(dialog, 2), TopAwardListUnit::kItemNameTag)) << "no item, no name";
    // The scroll holds exactly the rows.
    EXPECT_FLOAT_EQ(dialog->getAwardGrid()->getContentSize().height,
                    dialog->getAwardScroll()->getContainer()->getContentSize().height);
    // Three rows of 120 with a gap of 6 between neighbours make 372, with no gap after the last
    // row.
    EXPECT_FLOAT_EQ(3 * 120.0f + 2 * 6.0f, dialog->getAwardGrid()->getContentSize().height);
}

TEST_F(TopListTest, ReceivedAwardsAreMarkedAndTheConfirmationMarksOneMore) {
    // Rank 5 reaches all three thresholds, so a disabled button in this test can come only from an
    // award already taken.
    athletics->bestRank = 5;
    // Bit i of the flags stands for row i of the table: 1u << 1 marks the second row alone.
    athletics->awardFlags = 1u << 1;
    TopListLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    dialog->RefreshArwardList();
    EXPECT_FALSE(received(row(dialog, 0)));
    EXPECT_TRUE(received(row(dialog, 1)));
    EXPECT_FALSE(received(row(dialog, 2)));

    // The index comes from the server, so values outside the list must be ignored: one below zero,
    // one just past the last row and one far beyond.
    for (int outside : {-1, 3, 40}) dialog->SetArwardReceived(outside);
    EXPECT_FALSE(received(row(dialog, 0)));
    EXPECT_FALSE(received(row(dialog, 2)));
    // The confirmation marks the existing row in place, without a refresh, and leaves its
    // neighbours alone.
    dialog->SetArwardReceived(2);
    EXPECT_TRUE(received(row(dialog, 2)));
    EXPECT_FALSE(received(row(dialog, 0)));
}

TEST_F(TopListTest, ShortAndEmptyTables) {
    TopListLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    // A row past the table reads its last row.
    TopAwardListUnit* loose =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<TopAwardListUnit>(
            TopAwardListUnit::kTemplateName, nullptr);
    ASSERT_NE(nullptr, loose);
    // With three awards, index 7 falls back to the last one, whose threshold is 100. The row still
    // reports the 7 it was given.
    loose->SetUnit(7);
    EXPECT_EQ(7u, loose->getIndex());
    EXPECT_EQ("排名达到：100", Text(loose, TopAwardListUnit::kThresholdTag));

    dialog->RefreshArwardList();
    ASSERT_EQ(3u, dialog->getAwardGrid()->getUnitCount());
    // An empty table: no rows, nothing to scroll, and a lone row shows nothing.
    Tessarine::theAtt.topListAwards.clear();
    // The three old rows have to go, and the scroll's container has to shrink to zero with them.
    dialog->RefreshArwardList();
    EXPECT_EQ(0u, dialog->getAwardGrid()->getUnitCount());
    EXPECT_FLOAT_EQ(0.0f, dialog->getAwardScroll()->getContainer()->getContentSize().height);
    TopAwardListUnit* blank =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<TopAwardListUnit>(
            TopAwardListUnit::kTemplateName, nullptr);
    ASSERT_NE(nullptr, blank);
    blank->SetUnit(0);
    // A row with no award behind it holds a single space, and its item button must not open a
    // description.
    EXPECT_EQ(" ", Text(blank, TopAwardListUnit::kThresholdTag));
    blank->btnAwardCallback(nullptr);
    EXPECT_EQ(nullptr, dialog->getChildByTag(Tessarine::ItemIconCtl::kDescLayerTag));

    // Only the awards the taken mask can record are listed.
    Tessarine::theAtt.topListAwards.assign(40, Award(10, 1, nullptr));
    dialog->RefreshArwardList();
    // Each listed award needs its own bit in awardFlags to be remembered as taken, so the list
    // stops at c_AwardBits although the table holds 40.
    EXPECT_EQ(QMAthleticsSubject::c_AwardBits, dialog->getAwardGrid()->getUnitCount());

    // A hero without the arena has no rows.
    app->setLeadHero(MakeHero(1, "Other"));
    // The table still has its 40 awards here, so the empty list comes from the new hero lacking
    // the athletics subject.
    dialog->RefreshArwardList();
    EXPECT_EQ(0u, dialog->getAwardGrid()->getUnitCount());
}

TEST_F(TopListTest, ClaimingSendsTheAwardsIndex) {
    // Rank 12 reaches the second row (20) but not the first (10), which gives one button that
    // works and one that is disabled.
    athletics->bestRank = 12;
    TopListLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    dialog->RefreshArwardList();
    takeFrames();
    // The button as the layout bound it.
    receiveButton(row(dialog, 1))->activate();
    std::vector<Bytes> frames = takeFrames();
    ASSERT_EQ(2u, frames.size()) << "the request and the operation log";
    // The request carries the row's index, 1, and not its threshold of 20. The operation log
    // follows as the second frame.
    EXPECT_EQ(Frame(147, ZigZag(1)), frames[0]);
    EXPECT_EQ("", TakeToast());

    // A disabled button does nothing; the handler itself still asks the subject.
    receiveButton(row(dialog, 0))->activate();
    EXPECT_TRUE(takeFrames().empty());
    // Calling the handler directly gets past the disabled button. The rank is checked again behind
    // it, so nothing is sent and the player is told why.
    row(dialog, 0)->btnReceiveCallback(nullptr);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ("排名未达到", TakeToast());
}

TEST_F(TopListTest, TheItemButtonShowsTheAwardItemUnderTheDialog) {
    TopListLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    dialog->RefreshArwardList();
    cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(
        getDeepChildByTag(row(dialog, 1), TopAwardListUnit::kItemButtonTag));
    ASSERT_NE(nullptr, item);
    item->activate();
    // getChildByTag looks at direct children only, so this also proves that the description hangs
    // on the dialog itself and not on the row.
    Tessarine::ItemDescCtl* desc =
        dynamic_cast<Tessarine::ItemDescCtl*>(dialog->getChildByTag(Tessarine::ItemIconCtl::kDescLayerTag));
    ASSERT_NE(nullptr, desc);
    EXPECT_TRUE(desc->isVisible());
    ASSERT_NE(nullptr, desc->getItemAttribute());
    EXPECT_EQ(std::string("百宝箱"), desc->getItemAttribute()->Name.c_str());
    EXPECT_TRUE(static_cast<bool>(desc->getGoods()));
    // Although its parent is the dialog, the description is anchored to the row whose button was
    // pressed.
    EXPECT_EQ(row(dialog, 1), desc->getAnchorNode());

    // The row without an item opens nothing new.
    desc->close();
    // The handler is called directly on the row without an item. The description closed just above
    // must stay closed.
    row(dialog, 2)->btnAwardCallback(nullptr);
    EXPECT_FALSE(desc->isVisible());
}

TEST_F(TopListTest, ARowCallsItsOwnListenerOnlyWhileEnabled) {
    TopAwardListUnit* loose =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<TopAwardListUnit>(
            TopAwardListUnit::kTemplateName, nullptr);
    ASSERT_NE(nullptr, loose);
    // No listener: a click is harmless.
    loose->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr);
    struct Recorder : cocos2d::CCObject {
        void onRow(cocos2d::CCObject* row) { rows.push_back(row); }
        std::vector<cocos2d::CCObject*> rows;
    } recorder;
    // The row passes itself as the argument, so one listener can serve many rows and tell them
    // apart.
    loose->setListener(&recorder, callfuncO_selector(Recorder::onRow));
    loose->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr);
    loose->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventPress, nullptr);
    loose->setEnable(false);
    loose->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr);
    // Of the three touches after the listener was set, only the first is recorded: the second is a
    // press, not a click, and the third reaches a disabled row.
    EXPECT_EQ(std::vector<cocos2d::CCObject*>{loose}, recorder.rows);
}

// ---- through the main game layer ----

class TopListInTown : public TopListTest {
protected:
    // Puts a real main game layer on top of the base fixture, so that packets travel through the
    // dispatcher to the dialog the main layer keeps.
    void SetUp() override {
        TopListTest::SetUp();
        hooks.mainScene = cocos2d::CCScene::create();
        mainLayer =
            Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CMainGameLayer>(
                Tessarine::CMainGameLayer::kLayoutPath, hooks.mainScene);
        ASSERT_NE(nullptr, mainLayer);
        ASSERT_NO_FATAL_FAILURE(enterMainScene(hooks, mainLayer));
        // From here on the dialog comes from the main layer's getter. build() would now hand the
        // loader a null parent.
        scene = nullptr;
        Tessarine::RegisterAthleticsPacketHandlers();
        // Drops whatever was sent while entering the scene, so the tests see only their own
        // frames.
        takeFrames();
    }
    void TearDown() override {
        // Handlers sit in a table shared by the whole process and would otherwise stay registered
        // for later tests.
        for (unsigned short id : {139, 140, 144, 145, 146, 147})
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        // The hooks object is a member of this fixture, so the application must let go of it
        // before the fixture is destroyed.
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        TopListTest::TearDown();
    }

    main_layer_test_support::PresetMainSceneHooks hooks;
    Tessarine::CMainGameLayer* mainLayer = nullptr;
};

// The answers reach the main layer's cached dialog.
TEST_F(TopListInTown, TheAnswersReachTheCachedDialog) {
    athletics->bestRank = 3;
    NetPacket_AthleticsTopList list = SampleList();
    // The list goes in as a received packet. Its handler has to find the main layer's dialog and
    // fill it, though nobody has opened it yet.
    test_support::ReceiveGamePacket(*app, list);
    TopListLayer* dialog = mainLayer->getTopListLayer();
    ASSERT_NE(nullptr, dialog) << "made on first use";
    EXPECT_EQ(dialog, mainLayer->getTopListLayer()) << "and kept";
    EXPECT_EQ("风清扬", Text(dialog->getCell(1), TopListUnit::kNameTag));

    // The confirmation marks a row that exists, so the award list has to be filled before packet
    // 147 arrives.
    dialog->RefreshArwardList();
    Tessarine::NetPacket_IntInt taken(147);
    // n1 is the index of the award just taken and n2 the complete new mask: 0x2 has bit 1 set,
    // which agrees with index 1.
    taken.n1 = 1;
    taken.n2 = 0x2;
    test_support::ReceiveGamePacket(*app, taken);
    EXPECT_EQ(0x2u, athletics->awardFlags);
    EXPECT_TRUE(received(row(dialog, 1)));
    EXPECT_FALSE(received(row(dialog, 0)));
}

// Opening pushes the cached dialog with a fresh award list.
TEST_F(TopListInTown, OpeningRebuildsTheAwardsAndAsksForTheRankings) {
    // Set before the dialog exists. The mark found on row 2 below shows that opening filled the
    // award list from the subject.
    athletics->awardFlags = 1u << 2;
    mainLayer->openTopListDialog();
    TopListLayer* dialog = mainLayer->getTopListLayer();
    ASSERT_NE(nullptr, dialog);
    ASSERT_EQ(1u, mainLayer->getUIStack().size());
    EXPECT_EQ(dialog, mainLayer->getUIStack()[0].node);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(3u, dialog->getAwardGrid()->getUnitCount());
    EXPECT_TRUE(received(row(dialog, 2)));
    // The same three requests as when the dialog is shown by hand, sent because opening makes it
    // visible.
    EXPECT_EQ((std::vector<Bytes>{Frame(157, ZigZag(0)), Frame(157, ZigZag(1)), Frame(157, ZigZag(2))}),
              takeFrames());
}

// ---- a picture ----

class TopListRender : public TopListTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(TopListRender, Picture) {
    // The bundle's own award table.
    Tessarine::CSVStringTable scratch;
    static const unsigned long columns[3] = {0, 1, 2};
    // Loads over the three sample awards. The count of six below confirms that they were replaced
    // and not added to; TearDown restores the table.
    ASSERT_TRUE(Tessarine::LoadCSVTable(Tessarine::theAtt.topListAwards, scratch,
                                        "db/csv/athletics_top_list_award.csv", 1, 2, columns));
    ASSERT_EQ(6u, Tessarine::theAtt.topListAwards.size());
    athletics->bestRank = 12;
    athletics->awardFlags = 1u << 2;

    // A plain backdrop behind the dialog, and also the reference colour for the pixel check below.
    scene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(40, 70, 60, 255), 1280, 720), -1);
    TopListLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    dialog->RefreshArwardList();
    NetPacket_AthleticsTopList list = SampleList();
    dialog->SetTopList(list);
    // Delivery and drawing run twice, so that pictures first asked for while drawing are in place
    // before the screenshot.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("TopList", "list_and_awards"));
    // The middle of the 1280 by 720 view must have moved away from the backdrop, which shows that
    // the dialog was drawn there. The look itself is not compared with a stored image.
    EXPECT_FALSE(render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(640, 360),
                                                                   cocos2d::ccc4(40, 70, 60, 255), 6));

    // The popup over a player.
    dialog->btnTopListUnitCallback(dialog->getCell(4));
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("TopList", "player_popup"));
}

}  // namespace toplistlayer_test
