// The arena dialog and its history dialog, built from the sample bundle on
// the application's own main game layer, with the hero's arena subject fed
// through the receive dispatch: the award of a rank (formulas, short and
// empty tables), the record and the opponent cards, selecting and the action
// menu, challenging with the cool-down question, the player actions, the
// timers, the figure, the history list, and an offscreen picture.

#include "ui/screens/main/AthleticsLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MainLayerTestSupport.h"
#include "app/AppDelegate.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "map/ActionShape.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/ArenaPackets.h"
#include "subject/QMAthleticsSubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/SceneAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/QMHeroUnit.h"

namespace athleticslayer_test {

using main_layer_test_support::OwnMainLayerFixture;
using Tessarine::AthleticsHistoryUnit;
using Tessarine::AthleticsLayer;
using Tessarine::AthleticsUnit;
using Tessarine::MessageLayer;
using Tessarine::NetPacket_AthleticsForward;
using Tessarine::NetPacket_AthleticsHistory;
using Tessarine::NetPacket_AthleticsRecord;
using Tessarine::QMAthleticsSubject;
// The raw bytes of one sent frame. The first two hold the packet id, low byte first, which is how
// takeRequests reads them.
typedef std::vector<unsigned char> Bytes;

// One opponent of a 140 answer.
struct Rival {
    // Sent as an unsigned short, so a test rank has to stay at or below 65535.
    unsigned rank;
    // Read in two ways: with an empty name it is an NPC id, whose level is looked up, and with a
    // name it is the player's level itself. {11, 1, 900, ""} shows level 5, while {13, 18, 3100,
    // "甲"} shows level 18.
    unsigned levelOrNpc;
    unsigned combat;
    // An empty name is what makes the card an NPC. The card then keeps the name from the layout.
    const char* name;
    unsigned char profession;
    // Goes into the packet's fashionId. Values 1 to 3 pick a special head for professions 2 and 3;
    // other values leave the profession's plain head.
    unsigned tier;
};

// Builds an arena dialog and a history dialog directly on the main layer. These are not the
// dialogs the main layer hands out through getAthleticsLayer and getAthleticsHistoryUnit, so a
// test has to know which pair it drives. Answers enter as packets through the application's
// dispatch, reach the hero's subject and from there the visible dialog. Requests are checked by
// comparing the captured frames byte for byte.
class AthleticsTest : public OwnMainLayerFixture<> {
protected:
    // The subject and the packet handlers are in place before the main layer is entered and the
    // dialogs are built, and the frame capture starts before the dialogs exist, so nothing they
    // send is missed.
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // The figure falls back to this file when no fashion row matches.
        // TheFigureWearsTheLastMatchingFashionOrTheHerosOwnFile expects exactly this path.
        hero->attribute->Action = "act/hero1.act";
        subject = stl::shared_ptr<QMAthleticsSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        Tessarine::RegisterAthleticsPacketHandlers();
        // theAtt outlives a single test, so its VIP rows are kept here and put back in TearDown.
        savedVip = Tessarine::theAtt.vipCapabilities;
        // A single row at index 0 holds the rights the tests rely on. One test later turns its
        // cool-down right off to provoke the refusal.
        Tessarine::theAtt.vipCapabilities.assign(1, Tessarine::VipCapability());
        Tessarine::theAtt.vipCapabilities[0].athleticsBuyCount = 5;
        Tessarine::theAtt.vipCapabilities[0].athleticsResetCoolDown = true;
        // Enough gold for the cool-down prices asked in these tests, which go up to 3, so no case
        // fails for lack of money.
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 100, false, false, false, false);
        // The waiting place is static and survives the dialog, so a value from an earlier test
        // would leak in. Zero means that no place waits; real places run from 1 to 6.
        AthleticsLayer::setPendingSlot(0);

        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        dialog = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<AthleticsLayer>(
            AthleticsLayer::kLayoutPath, mainLayer);
        ASSERT_NE(nullptr, dialog);
        history = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<AthleticsHistoryUnit>(
            AthleticsHistoryUnit::kLayoutPath, mainLayer);
        ASSERT_NE(nullptr, history);
        // Starts hidden, so that a test which later finds it visible knows that Refresh showed it.
        history->setVisible(false);
    }

    void TearDown() override {
        // Clears the handlers for the answers to the arena packets, so a later test does not reach
        // them by way of the dispatch.
        for (unsigned short id : {139, 140, 144, 145, 146, 147})
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        Tessarine::theAtt.vipCapabilities = savedVip;
        AthleticsLayer::setPendingSlot(0);
        // Drains a toast the test did not read, which would otherwise be the first one the next
        // test takes.
        test_support::TakeToast();
        OwnMainLayerFixture::TearDown();
        // The swapped tables go back after the base tear-down, so the dialogs do not see a table
        // change while the layer is being taken down.
        awards.reset();
        fashions.reset();
    }

    static int64_t Now() {
        cocos2d::cc_timeval now = {0, 0};
        cocos2d::CCTime::gettimeofdayCocos2d(&now, nullptr);
        return static_cast<int64_t>(now.tv_sec);
    }

    // Feeds a 139 answer through the dispatch. With no bought challenges the number left is 5
    // minus the used ones: used = 2 shows 3, used = 5 shows 0. Both times are in seconds, and a
    // coolDown of 0 means that none is running.
    void receiveRecord(unsigned rank, unsigned used, unsigned coolDown, unsigned refresh) {
        NetPacket_AthleticsRecord record(139);
        record.rank = rank;
        record.challengesUsed = used;
        record.challengesBought = 0;
        record.cooldownSecs = coolDown;
        record.refreshSecs = refresh;
        test_support::ReceiveGamePacket(*app, record);
    }
    // Feeds a 140 answer. The position in the list is the card index, so the first rival lands on
    // card 0. The longest list used here has six entries, one for each card.
    void receiveRivals(const std::vector<Rival>& rivals) {
        NetPacket_AthleticsForward list(140);
        // The receiver goes by this count, so a short list has to set it to its own length.
        list.count = static_cast<unsigned>(rivals.size());
        for (size_t i = 0; i < rivals.size(); ++i) {
            NetPacket_AthleticsForward::AthleticsUnit& unit = list.units[i];
            unit.rank = static_cast<unsigned short>(rivals[i].rank);
            unit.levelOrNpcId = rivals[i].levelOrNpc;
            unit.combatPower = rivals[i].combat;
            unit.roleName = rivals[i].name;
            unit.profession = rivals[i].profession;
            unit.fashionId = rivals[i].tier;
        }
        test_support::ReceiveGamePacket(*app, list);
    }
    // Six opponents: two NPCs (ids 1 and 2), then players of professions
    // 1 to 3 and one more of profession 2 with head tier 3.
    static std::vector<Rival> SixRivals() {
        // The ranks run from 11 to 16 in card order, so the rank of a card is 11 plus its index.
        // CardsShowNpcsAndPlayers uses that to work out the prestige it expects.
        return {{11, 1, 900, "", 0, 0},           {12, 2, 1500, "", 0, 0},         {13, 18, 3100, "甲", 1, 0},
                {14, 20, 3300, "乙", 2, 0},        {15, 22, 3500, "丙", 3, 2},      {16, 25, 4200, "丁", 2, 3}};
    }

    // Searches below the fixture's own dialog, so it says nothing about the arena dialog the main
    // layer holds.
    cocos2d::CCNode* part(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(dialog, tag); }
    static std::string textOf(cocos2d::CCNode* node) {
        cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node);
        return label && label->getString() ? label->getString() : "<none>";
    }
    std::string text(int tag) { return textOf(part(tag)); }
    // The number sits on a label inside the icon-and-value control, so the control is found first
    // and its label below it.
    std::string valueText(int tag) {
        return textOf(Tessarine::NodeUtil::getDeepChildByTag(part(tag), Tessarine::IconValueCtl::kLabelTag));
    }
    // Reads the node's own flag and not those of its parents. A part that does not exist counts as
    // not shown.
    bool shown(int tag) { return part(tag) && part(tag)->isVisible(); }
    AthleticsUnit* card(unsigned i) { return dialog->getCard(i); }
    std::string cardText(unsigned i, int tag) {
        return textOf(Tessarine::NodeUtil::getDeepChildByTag(card(i), tag));
    }
    // The picture file shown as the card's portrait ("" without one).
    std::string portrait(unsigned i) {
        // The head node holds its picture as a background image, so the texture is reached through
        // getBgImg. The result is the texture cache's key, a path whose beginning depends on where
        // the bundle lies, which is why callers compare its end.
        cocos2d::CCNode* head = Tessarine::NodeUtil::getDeepChildByTag(card(i), AthleticsUnit::kPortraitTag);
        cocos2d::CCSprite* image = dynamic_cast<cocos2d::CCSprite*>(Tessarine::NodeUtil::getBgImg(head, -3));
        if (!image || !image->getTexture()) return "";
        return cocos2d::CCTextureCache::sharedTextureCache()->keyForTexture(image->getTexture());
    }
    // False for a disabled item, but also for a tag that is missing or is no menu item.
    bool enabled(int tag) {
        cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(part(tag));
        return item && item->isEnabled();
    }

    // The frames sent since the last call, without the operation logs (240).
    std::vector<Bytes> takeRequests() {
        // Empties the capture as takeFrames does, so the skipped logs are gone as well and cannot
        // be asked for afterwards.
        std::vector<Bytes> out;
        // The id is put together low byte first: the bytes 0xF0 0x00 give 240 and the frame is
        // dropped. The size check comes first because a frame shorter than two bytes has no id to
        // read; such a frame is kept.
        for (const Bytes& f : takeFrames())
            if (!(f.size() >= 2 && (f[0] | (f[1] << 8)) == 240)) out.push_back(f);
        return out;
    }
    // Builds the expected bytes from a real packet, so a test compares the whole frame and not
    // just its id.
    static Bytes NullFrame(unsigned short id) {
        Tessarine::NetPacket_Null packet(id);
        return test_support::PacketFrame(packet);
    }
    // The expected frame for a request that carries one name, such as 52 for a look at a player
    // and 121 for a friend request.
    static Bytes NameFrame(unsigned short id, const char* name) {
        Tessarine::NetPacket_String packet(id);
        packet.str1 = name;
        return test_support::PacketFrame(packet);
    }
    // The message box hangs on the running scene and not on the dialog, so part() would not find
    // it. Null means that no box is up.
    MessageLayer* box() {
        cocos2d::CCScene* running = director->getRunningScene();
        return running ? dynamic_cast<MessageLayer*>(running->getChildByTag(MessageLayer::kBoxTag)) : nullptr;
    }
    // Gives "<no box>" when nothing is up, so a failed comparison tells a missing question from a
    // wrong one.
    std::string boxText() {
        MessageLayer* shownBox = box();
        return shownBox ? textOf(Tessarine::NodeUtil::getDeepChildByTag(shownBox, MessageLayer::kTagContent))
                        : "<no box>";
    }
    // Takes the box off the scene without pressing one of its buttons. Tests that want an answer
    // call the box's delegate themselves.
    void closeBox() {
        if (MessageLayer* shownBox = box()) shownBox->removeFromParentAndCleanup(true);
    }

    // The dialog shown with a record and six opponents.
    void showWithRivals(unsigned rank = 300, unsigned used = 1, unsigned coolDown = 0) {
        // Showing comes first because a hidden dialog does not follow the subject and would ignore
        // both answers.
        dialog->setVisible(true);
        receiveRecord(rank, used, coolDown, 3600);
        receiveRivals(SixRivals());
        // Drops the 139 and 140 requests that showing and the record caused, so the test starts
        // from an empty capture.
        takeFrames();
    }

    // Held by pointer so that a test can undo a swap halfway through and make another one.
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::AthleticsAwardAttribute>> awards;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::FashionAttribute>> fashions;
    std::vector<Tessarine::VipCapability> savedVip;
    stl::shared_ptr<QMAthleticsSubject> subject;
    // Plain pointers to nodes built under mainLayer. The fixture does not release them.
    AthleticsLayer* dialog = nullptr;
    AthleticsHistoryUnit* history = nullptr;
};

// ---- the award of a rank ----

TEST_F(AthleticsTest, TheAwardOfARankFollowsTheTableAndTheBracketFormulas) {
    // The expected rows are read from the bundle's own table, so money and prestige in the
    // single-rank rows may change without breaking the test. The bracket amounts below are fixed
    // numbers.
    const Tessarine::_AttributeList<Tessarine::AthleticsAwardAttribute>& table =
        Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::AthleticsAwardAttribute>(
            "db/AthleticsAwardAttribute.xml");
    // The cases index the rows directly, up to 54, so a table of another size has to stop the test
    // here.
    ASSERT_EQ(table.records.size(), static_cast<size_t>(Tessarine::AthleticsAwardAttribute::kRowCount));
    // Ranks 1 to 50 have a row each, at rank minus 1, and rank 0 shares the first. Further down,
    // ranks share a row for prestige while the money falls with the rank. From 75 to 100 it drops
    // 12750 - 11500 = 1250 over 25 ranks, 50 a rank. In the last bracket it drops 1 a rank: 4949
    // at 601 and 550 at 5000, which reaches 0 at 5550 and would be -3450 at 9000.
    struct Case {
        int rank;
        int money;  // -1: the row's own money
        size_t row;
    } cases[] = {
        {0, -1, 0},     {1, -1, 0},      {30, -1, 29},    {50, -1, 49},    {75, 12750, 50}, {100, 11500, 50},
        {150, 9750, 51}, {301, 6744, 53}, {601, 4949, 54}, {5000, 550, 54},
        // Far down the last bracket the formula would give less than nothing.
        {5550, 0, 54},  {9000, 0, 54},
    };
    for (const Case& c : cases) {
        // A value that no case expects, so an output that GetAward failed to write would show up.
        int money = -7;
        int prestige = -7;
        AthleticsLayer::GetAward(money, prestige, c.rank);
        const Tessarine::AthleticsAwardAttribute& row = *table.records[c.row];
        // Only the money has a formula. The prestige below comes from the row in every case.
        EXPECT_EQ(c.money < 0 ? row.Money : c.money, money) << "rank " << c.rank;
        EXPECT_EQ(row.Prestige, prestige) << "rank " << c.rank;
    }
}

// With two rows, a rank whose own row is missing takes the last one: rank 30 gives 6 and 8. The
// bracket money does not depend on the row, so rank 75 still gives 12750, but its prestige is the
// last row's 8. An empty table gives 0 for both, even where a formula exists.
TEST_F(AthleticsTest, AShortAwardTableGivesItsLastRowAndAnEmptyOneNothing) {
    awards.reset(new table_test_support::StoreTableSwap<Tessarine::AthleticsAwardAttribute>(
        Tessarine::theAtt.m_AthleticsAwardAttribute,
        "<Table><item ID=\"1\" Guid=\"AA000001-0000-0000-0000-000000000001\" Money=\"5\" Prestige=\"7\"/>"
        "<item ID=\"2\" Guid=\"AA000002-0000-0000-0000-000000000002\" Money=\"6\" Prestige=\"8\"/></Table>"));
    struct Case {
        int rank;
        int money;
        int prestige;
    } shortCases[] = {{0, 5, 7}, {2, 6, 8}, {30, 6, 8}, {75, 12750, 8}, {601, 4949, 8}};
    // Rank 0 takes the first row here too, so it gives 5 and 7 and not the last row's values.
    for (const Case& c : shortCases) {
        int money = -7;
        int prestige = -7;
        AthleticsLayer::GetAward(money, prestige, c.rank);
        EXPECT_EQ(c.money, money) << "rank " << c.rank;
        EXPECT_EQ(c.prestige, prestige) << "rank " << c.rank;
    }
    // The short table is put back before the empty one comes.
    awards.reset();
    // reset builds the new swap before it destroys the old one. Without the plain reset above,
    // this swap would be made while the short table was still in place, and the old swap would put
    // its table back over the empty one.
    awards.reset(new table_test_support::StoreTableSwap<Tessarine::AthleticsAwardAttribute>(
        Tessarine::theAtt.m_AthleticsAwardAttribute, "<Table></Table>"));
    // 75 and 601 lie in formula brackets, so they show that the check for an empty table wins over
    // the formula.
    for (int rank : {0, 30, 75, 601}) {
        int money = -7;
        int prestige = -7;
        AthleticsLayer::GetAward(money, prestige, rank);
        EXPECT_EQ(0, money) << "rank " << rank;
        EXPECT_EQ(0, prestige) << "rank " << rank;
    }
    // The dialog shows the same nothing.
    dialog->setVisible(true);
    // Rank 75 would show 12750 with a filled table, so the zeros below come from the empty one.
    receiveRecord(75, 0, 0, 0);
    EXPECT_EQ("0", valueText(AthleticsLayer::kAwardMoneyTag));
    EXPECT_EQ("0", valueText(AthleticsLayer::kAwardPrestigeTag));
}

// Professions 2 and 3 have special heads for tiers 1 to 3. Any other pair tried here leaves the
// string as it was, so a caller can put the plain head in first and let this call replace it.
TEST_F(AthleticsTest, SpecialHeadsGoWithTierAndProfession) {
    struct Case {
        unsigned tier;
        unsigned char profession;
        const char* head;
    } cases[] = {
        {1, 2, "icon/head/wuhun1.png"},   {2, 2, "icon/head/wuhun2.png"},   {3, 2, "icon/head/wuhun3.png"},
        {1, 3, "icon/head/mingyan1.png"}, {2, 3, "icon/head/mingyan2.png"}, {3, 3, "icon/head/mingyan3.png"},
        {0, 2, "kept"},                   {4, 3, "kept"},                   {1, 1, "kept"},
        {2, 0, "kept"},
    };
    for (const Case& c : cases) {
        // Starts with a marker text, which tells "left alone" from "written as empty".
        kdx_singlebyte::XString out("kept");
        AthleticsLayer::GetVipHeadString(c.tier, c.profession, out);
        EXPECT_STREQ(c.head, out.c_str()) << c.tier << " " << int(c.profession);
        // The picture is in the bundle.
        if (std::string(c.head) != "kept") {
            EXPECT_TRUE(cocos2d::CCFileUtils::sharedFileUtils()->isFileExist(
                cocos2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(c.head)))
                << c.head;
        }
    }
}

// ---- building, showing, the record ----

TEST_F(AthleticsTest, BuildingMakesSixIndexedCardsAndHidesTheMenu) {
    // The six cards are units of this grid. Their index and their tag both equal their position,
    // and getCard takes that same position.
    Tessarine::CommonGrid* grid = dynamic_cast<Tessarine::CommonGrid*>(part(AthleticsLayer::kGridTag));
    ASSERT_NE(nullptr, grid);
    ASSERT_EQ(6u, grid->getUnitCount());
    for (unsigned i = 0; i < 6; ++i) {
        ASSERT_NE(nullptr, card(i)) << i;
        EXPECT_EQ(i, card(i)->getIndex());
        EXPECT_EQ(static_cast<int>(i), card(i)->getTag());
    }
    EXPECT_FALSE(shown(AthleticsLayer::kActionMenuTag));
    // There is no figure yet: it is first made when a record or an opponent list arrives.
    EXPECT_EQ(nullptr, dialog->getFigure());
    // Names from the layout are turned into handlers by this lookup. A name it does not know gives
    // null, and then the button would do nothing.
    for (const char* name : {"btnClose", "btnQuestion", "btnBuyChallengeNum", "btnInfo", "btnChat", "btnAddFriend",
                             "btnChallenge", "btnCooldown", "btnTopList", "btnFight"})
        EXPECT_NE(nullptr, dialog->getMenuSelectorFunc(name)) << name;
    // The history button is called btnFight in the layout's terms, so the handler's own name is
    // not known to the lookup.
    EXPECT_EQ(nullptr, dialog->getMenuSelectorFunc("btnHistory"));
    EXPECT_EQ(cocos2d::SEL_MenuHandler(&AthleticsLayer::btnHistory), dialog->getMenuSelectorFunc("btnFight"));
}

// Follows the order a real opening takes: showing asks for the record with 139, the record's
// arrival asks for the opponents with 140, and their arrival shows the cards.
TEST_F(AthleticsTest, ShowingAsksForTheRecordHidesTheCardsAndListensUntilHidden) {
    showWithRivals();
    // Something has to be selected first, or the later check that showing drops the selection
    // would prove nothing.
    dialog->SetSelect(card(2));
    ASSERT_EQ(card(2), dialog->getSelected());

    // The dialog is already visible. Showing it again still runs the whole opening: new request,
    // no selection, hidden menu and cards.
    dialog->setVisible(true);
    // takeFrames is used in place of takeRequests, so the operation logs are not filtered out and
    // the request has to be the only frame.
    EXPECT_EQ(std::vector<Bytes>{NullFrame(139)}, takeFrames());
    EXPECT_EQ(nullptr, dialog->getSelected()) << "showing drops the selection";
    EXPECT_FALSE(shown(AthleticsLayer::kActionMenuTag));
    for (unsigned i = 0; i < 6; ++i) EXPECT_FALSE(card(i)->isVisible()) << i;
    EXPECT_NE(app->sounds.end(), std::find(app->sounds.begin(), app->sounds.end(),
                                           app->getConfig().FindAttribValueEx("Sound/OpenUI").c_str()));

    // The record answer asks for the opponents; they fill the cards.
    receiveRecord(300, 1, 0, 3600);
    // Again the whole capture is compared: one 140 and no second 139.
    EXPECT_EQ(std::vector<Bytes>{NullFrame(140)}, takeFrames());
    receiveRivals(SixRivals());
    for (unsigned i = 0; i < 6; ++i) EXPECT_TRUE(card(i)->isVisible()) << i;

    // Hidden, it no longer follows the subject.
    dialog->setVisible(false);
    // A rank of 7 would change the label and ask for the opponents if the dialog still listened.
    // The label keeps 300 and nothing is sent.
    receiveRecord(7, 1, 0, 3600);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ("第300名", text(AthleticsLayer::kRankTag));
}

TEST_F(AthleticsTest, TheRecordFillsTheHeroSide) {
    // The level and the combat power come from the hero and not from the record packet, which
    // carries the rank, the counts and the times.
    hero->attribute->Level = 23;
    dialog->setVisible(true);
    takeFrames();
    receiveRecord(75, 2, 0, 3600);
    EXPECT_EQ("第75名", text(AthleticsLayer::kRankTag));
    // Five challenges less the two used, with none bought.
    EXPECT_EQ("3", text(AthleticsLayer::kChallengesLeftTag));
    EXPECT_EQ("等级： 23", text(AthleticsLayer::kLevelTag));
    EXPECT_EQ("战力： " + std::to_string(hero->CombatValue_TotalValue()), text(AthleticsLayer::kCombatTag));
    cocos2d::CCLabelTTF* level = dynamic_cast<cocos2d::CCLabelTTF*>(part(AthleticsLayer::kLevelTag));
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(cocos2d::kCCTextAlignmentLeft, level->getHorizontalAlignment());
    EXPECT_TRUE(enabled(AthleticsLayer::kBuyButtonTag));
    // The same amount as for rank 75 in the award test, read here from the label.
    EXPECT_EQ("12750", valueText(AthleticsLayer::kAwardMoneyTag));
    int money = 0;
    int prestige = 0;
    AthleticsLayer::GetAward(money, prestige, 75);
    // The prestige is compared with GetAward's own result because it comes from the bundle's table
    // and is no fixed number.
    EXPECT_EQ(std::to_string(prestige), valueText(AthleticsLayer::kAwardPrestigeTag));
    EXPECT_FALSE(shown(AthleticsLayer::kCoolDownSignTag));
    ASSERT_NE(nullptr, dialog->getFigure()) << "the record rebuilds the figure";

    // Nothing used: nothing to buy; a rank of 0 takes the first row.
    receiveRecord(0, 0, 0, 3600);
    EXPECT_EQ("第0名", text(AthleticsLayer::kRankTag));
    EXPECT_EQ("5", text(AthleticsLayer::kChallengesLeftTag));
    // The buy button follows the used count: it was lit with 2 used and goes dark with 0.
    EXPECT_FALSE(enabled(AthleticsLayer::kBuyButtonTag));
}

TEST_F(AthleticsTest, FiveChallengesUsedLeaveNoneAndTheSubjectRefuses) {
    // All five are used and no cool-down runs, so the missing challenges are the one reason for a
    // refusal.
    showWithRivals(300, 5, 0);
    EXPECT_EQ("0", text(AthleticsLayer::kChallengesLeftTag));
    dialog->SetSelect(card(1));
    dialog->btnChallenge(part(AthleticsLayer::kChallengeButtonTag));
    EXPECT_EQ("挑战次数已经使用完毕", test_support::TakeToast());
    EXPECT_TRUE(takeRequests().empty());
    // The place is stored before the challenge is refused, so it stays set although no request
    // went out.
    EXPECT_EQ(5u, AthleticsLayer::getPendingSlot()) << "card 1 is place 6 - 1";
}

TEST_F(AthleticsTest, TheCountdownsAskAgainAndLightTheArenaButton) {
    dialog->setVisible(true);
    // One challenge is left, the cool-down lasts 3 seconds and the refresh comes after 2, so the
    // two countdowns end at different moments and can be checked apart.
    receiveRecord(300, 4, 3, 2);
    takeFrames();
    EXPECT_TRUE(shown(AthleticsLayer::kCoolDownSignTag));
    Tessarine::TimeCountCtl* cd = dynamic_cast<Tessarine::TimeCountCtl*>(part(AthleticsLayer::kCoolDownCountTag));
    ASSERT_NE(nullptr, cd);
    EXPECT_EQ(3u, cd->getLastSecs());
    // Set to "0" beforehand, so that the "1" found later has to come from the end of the
    // cool-down.
    app->setDataToHeroConfig("Eff/29", "0");
    // 2.5 seconds lie past the refresh at 2 but before the end of the cool-down at 3.
    run(2.5f);
    // The refresh time came: the record is asked for again, its countdown shows 0.
    EXPECT_EQ(std::vector<Bytes>{NullFrame(139)}, takeFrames());
    EXPECT_EQ("00:00:00", textOf(Tessarine::NodeUtil::getDeepChildByTag(part(AthleticsLayer::kRefreshCountTag), 1)));
    EXPECT_TRUE(shown(AthleticsLayer::kCoolDownSignTag));
    // Brings the total to 3.5 seconds, past the cool-down.
    run(1.0f);
    EXPECT_FALSE(shown(AthleticsLayer::kCoolDownSignTag));
    EXPECT_STREQ("1", app->getDataFromHeroConfig("Eff/29").c_str());

    // With all five used the button stays dark.
    app->setDataToHeroConfig("Eff/29", "0");
    // Now nothing is left to use. The sign goes away as before, but the button's entry stays "0"
    // because the hero could not fight anyway.
    receiveRecord(300, 5, 2, 3600);
    run(3.0f);
    EXPECT_FALSE(shown(AthleticsLayer::kCoolDownSignTag));
    EXPECT_STREQ("0", app->getDataFromHeroConfig("Eff/29").c_str());
}

// ---- the opponent cards ----

TEST_F(AthleticsTest, CardsShowNpcsAndPlayers) {
    // The six default rivals cover both kinds of card, plain and special heads, and all three
    // player professions.
    showWithRivals();
    // The NPC levels 5 and 10 are looked up from the ids 1 and 2 and are not in the packet. Card 4
    // has profession 3 and tier 2, which gives mingyan2, and card 5 has profession 2 and tier 3,
    // which gives wuhun3. Card 3 has profession 2 without a tier and keeps the plain head.
    struct Case {
        unsigned card;
        bool npc;
        const char* rank;
        const char* name;
        const char* level;
        const char* combat;
        const char* head;  // the end of the portrait's path
    } cases[] = {
        {0, true, "第11名", "守擂者", "5级", "战力：900", "icon/head/wolf.png"},
        {1, true, "第12名", "守擂者", "10级", "战力：1500", "icon/head/wolf_king.png"},
        {2, false, "第13名", "甲", "18级", "战力：3100", "icon/head/lisha.png"},
        {3, false, "第14名", "乙", "20级", "战力：3300", "icon/head/wuhun.png"},
        {4, false, "第15名", "丙", "22级", "战力：3500", "icon/head/mingyan2.png"},
        {5, false, "第16名", "丁", "25级", "战力：4200", "icon/head/wuhun3.png"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, card(c.card));
        EXPECT_EQ(c.npc, card(c.card)->isNpc()) << c.card;
        EXPECT_EQ(c.rank, cardText(c.card, AthleticsUnit::kRankTag)) << c.card;
        EXPECT_EQ(c.name, cardText(c.card, AthleticsUnit::kNameTag)) << c.card;
        EXPECT_EQ(c.level, cardText(c.card, AthleticsUnit::kLevelTag)) << c.card;
        EXPECT_EQ(c.combat, cardText(c.card, AthleticsUnit::kCombatTag)) << c.card;
        const std::string head = portrait(c.card);
        // Compares the end of the path. The size is checked first because the subtraction is
        // unsigned and would wrap around for a shorter path.
        EXPECT_TRUE(head.size() >= std::string(c.head).size() &&
                    head.compare(head.size() - std::string(c.head).size(), std::string::npos, c.head) == 0)
            << c.card << ": " << head;
        int money = 0;
        int prestige = 0;
        // The prestige on a card is the award for the opponent's rank, not for the hero's: card 0
        // uses rank 11 and card 5 uses rank 16.
        AthleticsLayer::GetAward(money, prestige, 11 + static_cast<int>(c.card));
        EXPECT_EQ(std::to_string(prestige),
                  textOf(Tessarine::NodeUtil::getDeepChildByTag(
                      Tessarine::NodeUtil::getDeepChildByTag(card(c.card), AthleticsUnit::kPrestigeTag), 1)))
            << c.card;
    }
    // An NPC without a record is level 1.
    receiveRivals({{20, 999, 10, "", 0, 0}});
    EXPECT_EQ("1级", cardText(0, AthleticsUnit::kLevelTag));
    // An NPC where a player stood shows the layout's name, not the player's.
    receiveRivals({{20, 999, 10, "", 0, 0}, {21, 1, 900, "", 0, 0}, {22, 2, 1500, "", 0, 0}});
    // Card 2 last held the player 甲. The list with one entry before this one did not reach it, so
    // this is a real change from player to NPC.
    EXPECT_EQ("守擂者", cardText(2, AthleticsUnit::kNameTag));
}

TEST_F(AthleticsTest, FewerOpponentsHideTheRestAndStillRebuildTheFigure) {
    // Right after showing: cards 3-5 stay hidden.
    dialog->setVisible(true);
    // No record was received in this test, so the figure checked below has to come from the
    // opponent list alone.
    receiveRivals({{11, 1, 900, "", 0, 0}, {12, 2, 1500, "", 0, 0}, {13, 18, 3100, "甲", 1, 0}});
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(i < 3, card(i)->isVisible()) << i;
    ASSERT_NE(nullptr, dialog->getFigure());

    // Once all were shown, a shorter list hides the first empty place only:
    // the loop ends there and later cards keep their state.
    receiveRivals(SixRivals());
    receiveRivals({{11, 1, 900, "", 0, 0}, {12, 2, 1500, "", 0, 0}, {13, 18, 3100, "甲", 1, 0}});
    // Card 3 is the first place without an opponent and gets hidden. Cards 4 and 5 stay visible
    // with their earlier contents.
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(i != 3, card(i)->isVisible()) << i;
}

// ---- selecting ----

TEST_F(AthleticsTest, SelectingPlacesTheMenuOnTheCardAndASecondTapHidesIt) {
    showWithRivals();
    cocos2d::CCNode* menu = part(AthleticsLayer::kActionMenuTag);
    ASSERT_NE(nullptr, menu);
    // NPCs and players take turns, so the three player buttons have to be switched off and on
    // again and cannot pass by keeping an old state. No card follows itself, since that would be a
    // second tap.
    struct Case {
        unsigned card;
        bool playerButtons;
    } cases[] = {{0, false}, {3, true}, {1, false}, {5, true}};
    for (const Case& c : cases) {
        dialog->SetSelect(card(c.card));
        EXPECT_EQ(card(c.card), dialog->getSelected());
        EXPECT_TRUE(menu->isVisible()) << c.card;
        EXPECT_TRUE(enabled(AthleticsLayer::kChallengeButtonTag));
        for (int tag : {AthleticsLayer::kInfoButtonTag, AthleticsLayer::kChatButtonTag,
                        AthleticsLayer::kAddFriendButtonTag})
            EXPECT_EQ(c.playerButtons, shown(tag)) << c.card << " " << tag;
        // Centred on the card's anchor.
        cocos2d::CCNode* anchor = Tessarine::NodeUtil::getDeepChildByTag(card(c.card), AthleticsUnit::kAnchorTag);
        // The anchor and the menu hang under different parents, so both centres are turned into
        // world positions before they are compared. Half a point is allowed for rounding.
        const cocos2d::CCPoint centre = anchor->convertToWorldSpace(
            cocos2d::CCPoint(anchor->getContentSize().width / 2, anchor->getContentSize().height / 2));
        const cocos2d::CCPoint menuCentre = menu->convertToWorldSpace(
            cocos2d::CCPoint(menu->getContentSize().width / 2, menu->getContentSize().height / 2));
        EXPECT_NEAR(centre.x, menuCentre.x, 0.5f) << c.card;
        EXPECT_NEAR(centre.y, menuCentre.y, 0.5f) << c.card;
    }
    // Card 5 is still selected from the last case, which makes this the second tap.
    dialog->SetSelect(card(5));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(nullptr, dialog->getSelected());
    // Null is a valid argument and leaves nothing selected.
    dialog->SetSelect(nullptr);
    EXPECT_EQ(nullptr, dialog->getSelected());
}

TEST_F(AthleticsTest, SelectingRunsTheGuideStepAndMarksTheArenaStepsDone) {
    // A guide step made up for the test, with the id the arena looks for when a card is selected.
    // It has to be in the table before SetSelect is called.
    Tessarine::LeadInfoAttribute step;
    step.id = 601;
    step.value5 = 2;
    step.text4 = "点这里挑战";
    Tessarine::theAtt.leadInfos.push_back(step);
    showWithRivals();
    // Checked before the selection, so the two marks found afterwards are known to come from it.
    EXPECT_FALSE(Tessarine::CLeadInfoLayer::HasSaveLead(600));
    dialog->SetSelect(card(0));
    Tessarine::CLeadInfoLayer* guide = Tessarine::CLeadInfoLayer::Ref(nullptr, false);
    ASSERT_NE(nullptr, guide);
    // Step 601 is the one shown, yet 600 is marked as done together with it.
    EXPECT_EQ(601u, guide->getShownStep());
    EXPECT_TRUE(Tessarine::CLeadInfoLayer::HasSaveLead(600));
    EXPECT_TRUE(Tessarine::CLeadInfoLayer::HasSaveLead(601));
    // The next selection closes it.
    dialog->SetSelect(card(0));
    // The same card was tapped again, which takes the selection away. The guide closes in that
    // case as well.
    EXPECT_FALSE(guide->isVisible());
}

// ---- challenging ----

TEST_F(AthleticsTest, AChallengeSendsThePlaceOfTheCardAndLocksTheButton) {
    showWithRivals();
    // Places count down while cards count up: card 0 is place 6 and card 5 is place 1, so the
    // place sent is 6 - i.
    for (unsigned i = 0; i < 6; ++i) {
        dialog->SetSelect(card(i));
        // The previous pass left the button locked, so this also shows that a new selection
        // unlocks it.
        ASSERT_TRUE(enabled(AthleticsLayer::kChallengeButtonTag));
        dialog->btnChallenge(part(AthleticsLayer::kChallengeButtonTag));
        EXPECT_EQ(std::vector<Bytes>{test_support::IntPacketFrame(141, static_cast<int>(6 - i))}, takeRequests())
            << i;
        // The place stays stored after the request has gone out.
        EXPECT_EQ(6 - i, AthleticsLayer::getPendingSlot());
        EXPECT_FALSE(enabled(AthleticsLayer::kChallengeButtonTag)) << i;
        EXPECT_EQ(nullptr, dialog->getSelected()) << i;
    }
    // Without a selection nothing happens.
    dialog->btnChallenge(part(AthleticsLayer::kChallengeButtonTag));
    // The button's handler is called directly, so the lock cannot be what stops it: with no card
    // selected it sends nothing.
    EXPECT_TRUE(takeRequests().empty());
}

TEST_F(AthleticsTest, OwnNameIsRefusedForChallengeLookAndChatButNotForAFriendRequest) {
    showWithRivals();
    // Card 1 now carries the hero's own name, and a name makes it a player card. The comparison
    // goes by name, so the other values do not matter.
    receiveRivals({{11, 1, 900, "", 0, 0}, {12, 30, 999, "Hero", 1, 0}});
    dialog->SetSelect(card(1));
    dialog->btnChallenge(part(AthleticsLayer::kChallengeButtonTag));
    EXPECT_EQ("不能挑战自己", test_support::TakeToast());
    EXPECT_EQ(card(1), dialog->getSelected()) << "the refusal keeps the selection";
    dialog->btnInfo(nullptr);
    EXPECT_EQ("这是自己", test_support::TakeToast());
    // Unlike the refused challenge, the refused look drops the selection, which is why card 1 is
    // selected again for the chat.
    EXPECT_EQ(nullptr, dialog->getSelected());
    dialog->SetSelect(card(1));
    dialog->btnChat(nullptr);
    EXPECT_EQ("不能与自己私聊", test_support::TakeToast());
    // Covers the three refusals together: none of them sent a request.
    EXPECT_TRUE(takeRequests().empty());
    // There is no new selection before this call. The refused chat kept card 1, since without a
    // selected card nothing would be sent.
    dialog->btnAddFriend(nullptr);
    EXPECT_EQ(std::vector<Bytes>{NameFrame(121, "Hero")}, takeRequests());
    EXPECT_EQ(nullptr, dialog->getSelected());
}

TEST_F(AthleticsTest, PlayerActionsSendTheCardsName) {
    showWithRivals();
    dialog->SetSelect(card(3));
    dialog->btnInfo(nullptr);
    // The look at a player sends packet 52 with the name as the card got it from the opponent
    // list.
    EXPECT_EQ(std::vector<Bytes>{NameFrame(52, "乙")}, takeRequests());
    EXPECT_EQ(nullptr, dialog->getSelected());
    dialog->SetSelect(card(4));
    dialog->btnAddFriend(nullptr);
    EXPECT_EQ(std::vector<Bytes>{NameFrame(121, "丙")}, takeRequests());
    dialog->SetSelect(card(2));
    dialog->btnChat(nullptr);
    EXPECT_EQ(nullptr, dialog->getSelected());
    // An empty toast means that the chat was not refused. That it sent no request either is
    // covered by the last check of this test.
    EXPECT_EQ("", test_support::TakeToast());
    // Without a selection they do nothing.
    dialog->btnInfo(nullptr);
    dialog->btnAddFriend(nullptr);
    EXPECT_TRUE(takeRequests().empty());
}

// The price is one gold for every started minute, so seconds are divided by 60 and rounded up: 1
// and 60 give 1, 61 gives 2 and 121 gives 3. Both the challenge and the plain cool-down button ask
// with the same price and differ in their wording.
TEST_F(AthleticsTest, TheCoolDownQuestionPricesStartedMinutes) {
    struct Case {
        unsigned seconds;
        const char* challenge;
        const char* coolDown;
    } cases[] = {
        {61, "要花费2元宝冷却并挑战吗?", "要花费2元宝冷却?"},
        {60, "要花费1元宝冷却并挑战吗?", "要花费1元宝冷却?"},
        {1, "要花费1元宝冷却并挑战吗?", "要花费1元宝冷却?"},
        {121, "要花费3元宝冷却并挑战吗?", "要花费3元宝冷却?"},
    };
    showWithRivals();
    for (const Case& c : cases) {
        // A new record replaces the running cool-down, so each case starts with its own number of
        // seconds.
        receiveRecord(300, 1, c.seconds, 3600);
        takeFrames();
        // The same card is chosen in each pass. That works because the selection is gone by the
        // end of a pass; otherwise this call would count as a second tap and clear it.
        dialog->SetSelect(card(2));
        dialog->btnChallenge(part(AthleticsLayer::kChallengeButtonTag));
        EXPECT_EQ(c.challenge, boxText()) << c.seconds;
        EXPECT_TRUE(enabled(AthleticsLayer::kChallengeButtonTag)) << "a question leaves the button";
        EXPECT_TRUE(takeRequests().empty());
        closeBox();
        dialog->btnCooldown(nullptr);
        EXPECT_EQ(c.coolDown, boxText()) << c.seconds;
        closeBox();
    }
    // No cool-down: nothing to ask.
    receiveRecord(300, 1, 0, 3600);
    dialog->btnCooldown(nullptr);
    EXPECT_EQ(nullptr, box());
}

TEST_F(AthleticsTest, AnsweringTheQuestionEndsTheCoolDownThenChallengesAndCanStopAsking) {
    // 90 seconds leave time on the clock for the whole test, which does not run any frames in
    // between.
    showWithRivals(300, 1, 90);
    dialog->SetSelect(card(4));
    dialog->btnChallenge(part(AthleticsLayer::kChallengeButtonTag));
    ASSERT_NE(nullptr, box());
    // The second button: nothing.
    box()->m_CloseDelegate(MessageLayer::kResultSecond);
    // The delegate was called directly, which leaves the box on the scene, so the same box can be
    // answered a second time below.
    EXPECT_TRUE(takeRequests().empty());
    // Yes, and do not ask again.
    box()->m_CloseDelegate(MessageLayer::kResultFirst | MessageLayer::kResultSwitchOff);
    closeBox();
    // The order counts: the cool-down has to be ended with 142 before the fight is asked for with
    // 141. Card 4 is place 6 - 4 = 2.
    EXPECT_EQ((std::vector<Bytes>{NullFrame(142), test_support::IntPacketFrame(141, 2)}), takeRequests());
    // The choice is kept in the profile, and from then on both buttons skip the question.
    EXPECT_STREQ("1", app->getProfile().FindAttribValueEx(AthleticsLayer::kCoolDownAffirmKey).c_str());

    // Asked no more: the cool-down ends and the fight starts at once.
    dialog->SetSelect(card(0));
    dialog->btnChallenge(part(AthleticsLayer::kChallengeButtonTag));
    EXPECT_EQ(nullptr, box());
    // No new record has come, so the dialog still counts a cool-down and sends 142 once more. Card
    // 0 is place 6.
    EXPECT_EQ((std::vector<Bytes>{NullFrame(142), test_support::IntPacketFrame(141, 6)}), takeRequests());
    dialog->btnCooldown(nullptr);
    EXPECT_EQ(nullptr, box());
    // The cool-down button alone ends the wait and starts no fight.
    EXPECT_EQ(std::vector<Bytes>{NullFrame(142)}, takeRequests());
}

// CooldownAndChallenge is static and works from the stored place, so the tests can call it without
// the box. Its first half ends the cool-down if one still runs, and the fight follows unless that
// was refused or no place is stored.
TEST_F(AthleticsTest, AnAnswerAfterTheCoolDownEndedStillChallengesButARefusedPurchaseDoesNot) {
    showWithRivals(300, 1, 30);
    dialog->SetSelect(card(5));
    dialog->btnChallenge(part(AthleticsLayer::kChallengeButtonTag));
    ASSERT_NE(nullptr, box());
    // One second more than the cool-down, so it runs out while the question is still open.
    run(31.0f);
    takeFrames();
    AthleticsLayer::CooldownAndChallenge(MessageLayer::kResultFirst);
    // No 142 this time, since nothing is left to end and nothing should be paid. Card 5 is place
    // 1.
    EXPECT_EQ(std::vector<Bytes>{test_support::IntPacketFrame(141, 1)}, takeRequests());
    closeBox();

    // A VIP level that may not end the cool-down: the toast, and no fight.
    receiveRecord(300, 1, 30, 3600);
    takeFrames();
    Tessarine::theAtt.vipCapabilities[0].athleticsResetCoolDown = false;
    AthleticsLayer::CooldownAndChallenge(MessageLayer::kResultFirst);
    EXPECT_EQ("vip级别过低,无法冷却时间", test_support::TakeToast());
    // The refusal stops the whole answer: neither 142 nor 141 goes out.
    EXPECT_TRUE(takeRequests().empty());
    // No place waiting: the cool-down ends but nothing is challenged.
    Tessarine::theAtt.vipCapabilities[0].athleticsResetCoolDown = true;
    AthleticsLayer::setPendingSlot(0);
    AthleticsLayer::CooldownAndChallenge(MessageLayer::kResultFirst);
    EXPECT_EQ(std::vector<Bytes>{NullFrame(142)}, takeRequests());
}

TEST_F(AthleticsTest, BuyingAChallengeGoesThroughTheSubject) {
    // With no challenge used there is nothing to buy back, so a toast comes and no question.
    showWithRivals(300, 0, 0);
    dialog->btnBuyChallengeNum(nullptr);
    EXPECT_EQ("无须购买挑战次数", test_support::TakeToast());
    // Two used challenges make a purchase possible, and the question names its price.
    receiveRecord(300, 2, 0, 3600);
    takeFrames();
    dialog->btnBuyChallengeNum(nullptr);
    EXPECT_EQ("要花费2元宝购买挑战次数吗?", boxText());
}

// ---- history and top list ----

TEST_F(AthleticsTest, HistoryAndTopListButtonsAsk) {
    showWithRivals();
    dialog->btnHistory(nullptr);
    EXPECT_EQ(std::vector<Bytes>{NullFrame(144)}, takeRequests());
    // The top list is asked for, then opens and asks for the rankings.
    dialog->btnTopList(nullptr);
    const std::vector<Bytes> sent = takeRequests();
    // front() needs at least one frame, so an empty list has to stop the test here.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(NullFrame(146), sent.front());
    // The 146 is followed by three more requests, which the opened top list sends.
    EXPECT_EQ(4u, sent.size());
}

// Hands the lines to the subject and calls Refresh by hand, so the dialog is tested without the
// dispatch. The second argument tells what changed in the subject: 3 is the history.
TEST_F(AthleticsTest, TheHistoryDialogListsTheLinesAndShowsOnlyWhenAskedFor) {
    NetPacket_AthleticsHistory packet(144);
    packet.count = 3;
    packet.lines[0] = "你击败了甲，排名上升至第12名";
    packet.lines[1] = "乙挑战你失败";
    packet.lines[2] = "你挑战丙失败";
    subject->FlushHistory(packet);

    // The lines are filled in even though the dialog is not waiting. Being asked for decides only
    // whether it shows.
    history->Refresh(subject.get(), 3);
    EXPECT_FALSE(history->isVisible()) << "not asked for";
    Tessarine::CommonPageScroll* list = dynamic_cast<Tessarine::CommonPageScroll*>(
        Tessarine::NodeUtil::getDeepChildByTag(history, AthleticsHistoryUnit::kListTag));
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(3u, list->getUnitCounts());
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(packet.lines[i].c_str(),
                  textOf(Tessarine::NodeUtil::getDeepChildByTag(list->getUnit(i), AthleticsHistoryUnit::kLineLabelTag)))
            << i;

    history->setPending(true);
    // A change of another kind clears the wait without showing the dialog, so a history that comes
    // later does not pop up unasked.
    history->Refresh(subject.get(), 1);
    EXPECT_FALSE(history->isPending()) << "any other kind ends the wait";
    EXPECT_FALSE(history->isVisible());

    history->setPending(true);
    // The packet still holds its three lines, but the count is now 1, and the count is what
    // decides how many are listed.
    packet.count = 1;
    subject->FlushHistory(packet);
    history->Refresh(subject.get(), 3);
    EXPECT_TRUE(history->isVisible());
    EXPECT_FALSE(history->isPending());
    EXPECT_EQ(1u, list->getUnitCounts()) << "the old lines went";
    EXPECT_EQ(0u, list->getChoosedPageIndex());

    // Set once more, so that closing has a wait to clear along with the visibility.
    history->setPending(true);
    EXPECT_NE(nullptr, history->getMenuSelectorFunc("btnClose"));
    history->btnCloseCallBack(nullptr);
    EXPECT_FALSE(history->isVisible());
    EXPECT_FALSE(history->isPending());
}

// The button marks the main layer's history dialog waiting and the
// subject's history reaches it through the arena dialog.
TEST_F(AthleticsTest, TheHistoryArrivesThroughTheRoutersDialog) {
    // This is the main layer's history dialog and not the fixture's history, which the button does
    // not touch.
    AthleticsHistoryUnit* routed = mainLayer->getAthleticsHistoryUnit();
    ASSERT_NE(nullptr, routed);
    routed->setVisible(false);
    showWithRivals();
    dialog->btnHistory(nullptr);
    EXPECT_TRUE(routed->isPending());
    NetPacket_AthleticsHistory packet(144);
    packet.count = 1;
    packet.lines[0] = "乙挑战你失败";
    // Goes the full way this time: dispatch, subject, visible arena dialog and then the waiting
    // history dialog.
    test_support::ReceiveGamePacket(*app, packet);
    EXPECT_TRUE(routed->isVisible());
    EXPECT_FALSE(routed->isPending());
}

// Asked for from the arena the HUD opened, the history stands above the
// full-screen arena on the UI stack (a plain child of the main layer would
// draw under it); its close takes it off and leaves the arena on top.
TEST_F(AthleticsTest, TheAskedHistoryStandsAboveTheArenaUntilClosed) {
    // Opens the main layer's own arena the way the HUD button does, which puts it on the UI stack.
    // The fixture's dialog is not on that stack.
    mainLayer->btnScdAthleticsCallback(nullptr);
    AthleticsLayer* arena = mainLayer->getAthleticsLayer();
    ASSERT_NE(nullptr, arena);
    // back() needs an entry, so an empty stack has to stop the test first.
    ASSERT_FALSE(mainLayer->getUIStack().empty());
    ASSERT_EQ(arena, mainLayer->getUIStack().back().node);
    receiveRivals(SixRivals());
    arena->btnHistory(nullptr);
    NetPacket_AthleticsHistory packet(144);
    packet.count = 1;
    packet.lines[0] = "乙挑战你失败";
    test_support::ReceiveGamePacket(*app, packet);

    AthleticsHistoryUnit* routed = mainLayer->getAthleticsHistoryUnit();
    ASSERT_NE(nullptr, routed);
    // The arena lies at the bottom and the history on top of it.
    ASSERT_EQ(2u, mainLayer->getUIStack().size());
    EXPECT_EQ(routed, mainLayer->getUIStack().back().node);
    EXPECT_GT(routed->getZOrder(), arena->getZOrder());
    EXPECT_TRUE(routed->isVisible());
    EXPECT_TRUE(arena->isVisible()) << "a centre dialog keeps the arena under it";

    // A second answer while it shows stacks it once.
    arena->btnHistory(nullptr);
    test_support::ReceiveGamePacket(*app, packet);
    // The second answer finds the dialog already on the stack. A second entry would need two
    // closes to get back to the arena.
    EXPECT_EQ(2u, mainLayer->getUIStack().size());

    routed->btnCloseCallBack(nullptr);
    ASSERT_EQ(1u, mainLayer->getUIStack().size());
    EXPECT_EQ(arena, mainLayer->getUIStack().back().node);
    EXPECT_TRUE(arena->isVisible());
}

// The back key, walked down the main layer as the window's key is, closes the arena the HUD opened (the arena has no back handler of its own
// and leaves the key to the main layer).
TEST_F(AthleticsTest, TheBackKeyClosesTheArena) {
    mainLayer->btnScdAthleticsCallback(nullptr);
    AthleticsLayer* arena = mainLayer->getAthleticsLayer();
    ASSERT_NE(nullptr, arena);
    // One entry, so an empty stack at the end means that the arena was the one to go.
    ASSERT_EQ(1u, mainLayer->getUIStack().size());
    // The arena's layout claims the back key, ahead of the main layer's,
    // and closes as its X does.
    mainLayer->setTouchFlags(mainLayer->getTouchFlags() | static_cast<unsigned int>(cocos2d::kCCTouchEventKeyBack));
    // The call returns the node that took the event. Children are asked first, so the arena gets
    // the key ahead of the main layer that dispatches it.
    EXPECT_EQ(arena, mainLayer->rnDisptchTouchEvent(cocos2d::CCPoint(),
                                                    static_cast<unsigned int>(cocos2d::kCCTouchEventKeyBack),
                                                    nullptr, cocos2d::CCNode::rnDisptchChildrenFirst));
    EXPECT_TRUE(mainLayer->getUIStack().empty());
}

// A click on a card selects it in the main layer's arena dialog.
TEST_F(AthleticsTest, AClickOnACardSelectsItInTheRoutersDialog) {
    // A clicked card reports to the arena dialog the main layer holds, so this test uses that
    // dialog and its cards in place of the fixture's.
    AthleticsLayer* routed = mainLayer->getAthleticsLayer();
    ASSERT_NE(nullptr, routed);
    routed->setVisible(true);
    receiveRivals(SixRivals());
    // The click is handed straight to the card, so no hit test is involved and the position does
    // not matter for which card is meant.
    routed->getCard(3)->rnOnNativeTouchEvent(cocos2d::CCPoint(10, 10), cocos2d::kCCTouchEventClick, nullptr);
    EXPECT_EQ(routed->getCard(3), routed->getSelected());
}

TEST_F(AthleticsTest, AClickWithoutTheRoutersDialogChangesNothing) {
    showWithRivals();
    card(3)->rnOnNativeTouchEvent(cocos2d::CCPoint(10, 10), cocos2d::kCCTouchEventClick, nullptr);
    // The comparison applies when the main layer has no arena dialog of its own for the card to
    // report to.
    if (!mainLayer->getAthleticsLayer()) {
        EXPECT_EQ(nullptr, dialog->getSelected());
    }
}

// ---- the figure ----

TEST_F(AthleticsTest, TheFigureWearsTheLastMatchingFashionOrTheHerosOwnFile) {
    // Rows 1 and 3 both fit profession 1 with fashion 1, and the later row wins, which gives
    // fashion1_2. Row 2 differs in its profession alone and shows that the profession is compared
    // too.
    fashions.reset(new table_test_support::StoreTableSwap<Tessarine::FashionAttribute>(
        Tessarine::theAtt.m_FashionAttribute,
        "<Table>"
        "<item ID=\"1\" Guid=\"1F000001-0000-0000-0000-000000000001\" Profession=\"1\" FashionClassify=\"1\" "
        "ActFile=\"act/fashion1_1.act\"/>"
        "<item ID=\"2\" Guid=\"1F000002-0000-0000-0000-000000000002\" Profession=\"2\" FashionClassify=\"1\" "
        "ActFile=\"act/fashion2_1.act\"/>"
        "<item ID=\"3\" Guid=\"1F000003-0000-0000-0000-000000000003\" Profession=\"1\" FashionClassify=\"1\" "
        "ActFile=\"act/fashion1_2.act\"/>"
        "</Table>"));
    // Fashion 2 has no row in the table and 0 means none here, so both fall back to the file set
    // on the hero in SetUp.
    struct Case {
        Tessarine::ProfessionClassify profession;
        uint32_t fashion;
        const char* file;
    } cases[] = {
        {Tessarine::Profession_1, 1, "act/fashion1_2.act"},
        {static_cast<Tessarine::ProfessionClassify>(2), 1, "act/fashion2_1.act"},
        {Tessarine::Profession_1, 2, "act/hero1.act"},
        {Tessarine::Profession_1, 0, "act/hero1.act"},
    };
    dialog->setVisible(true);
    for (const Case& c : cases) {
        hero->profession = c.profession;
        hero->fashionClassify = c.fashion;
        // The record rebuilds the figure, so the hero's new profession and fashion are picked up
        // here.
        receiveRecord(300, 1, 0, 3600);
        Tessarine::ActionShape* figure = dialog->getFigure();
        ASSERT_NE(nullptr, figure);
        EXPECT_STREQ(c.file, figure->get_SpriteFile().c_str()) << c.fashion;
        ASSERT_NE(nullptr, figure->GetSprite());
        // The sprite is a direct child of the dialog, which is what the count at the end of the
        // test relies on.
        EXPECT_EQ(dialog, figure->GetSprite()->getParent());
        EXPECT_EQ(AthleticsLayer::kFigureZOrder, figure->GetSprite()->getZOrder());
        EXPECT_FLOAT_EQ(AthleticsLayer::kFigureScale, figure->get_Scale());
    }
    // One figure at a time.
    int figures = 0;
    // The figure has been rebuilt for each of the four cases. Finding one child at its z-order
    // shows that each rebuild took the old sprite away.
    for (unsigned i = 0; i < dialog->getChildrenCount(); ++i) {
        cocos2d::CCNode* child = dynamic_cast<cocos2d::CCNode*>(dialog->getChildren()->objectAtIndex(i));
        if (child && child->getZOrder() == AthleticsLayer::kFigureZOrder) ++figures;
    }
    EXPECT_EQ(1, figures);
}

// ---- a picture ----

class AthleticsRender : public AthleticsTest {
protected:
    // Makes the fixture draw into an offscreen picture, which the renderer calls below read back
    // and save.
    bool offscreen() const override { return true; }
};

TEST_F(AthleticsRender, TheArenaWithSixOpponentsAndASelection) {
    hero->attribute->Level = 28;
    hero->attribute->Name = "逍遥";
    // Built hidden as the router keeps it; the push shows it.
    dialog->setVisible(false);
    // The push makes the hidden dialog visible, and that sends the 139 checked next.
    mainLayer->pushUI(dialog, 0, true);
    EXPECT_EQ(std::vector<Bytes>{NullFrame(139)}, takeFrames());
    // Values that fill every part of the picture: 3 challenges left, a cool-down of 125 seconds (2
    // minutes 5) and a refresh in 5400 seconds (1 hour 30 minutes).
    receiveRecord(75, 2, 125, 5400);
    receiveRivals(SixRivals());
    // Card 4 is a player, so the menu is drawn with its look, chat and friend buttons.
    dialog->SetSelect(card(4));
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    // Delivered a second time for pictures asked for while the frames ran; the two further frames
    // then draw them.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("AthleticsRender", "arena"));

    NetPacket_AthleticsHistory packet(144);
    packet.count = 3;
    packet.lines[0] = "你击败了甲，排名上升至第12名";
    packet.lines[1] = "乙挑战你失败，你的排名不变";
    packet.lines[2] = "你挑战丙失败";
    subject->FlushHistory(packet);
    // Has to be set before Refresh, which otherwise fills the lines but leaves the dialog hidden.
    history->setPending(true);
    history->Refresh(subject.get(), 3);
    // This history dialog is a plain child of the main layer, while the arena was pushed on the UI
    // stack. It is lifted above the stack's base order, or the arena would cover it in the
    // picture.
    history->getParent()->reorderChild(history, Tessarine::CMainGameLayer::kStackZOrderBase + 100);
    renderer.runFrames(4, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("AthleticsRender", "history"));
}

}  // namespace athleticslayer_test
