/*
 * Exercises the screen that shows a friend's home: a test builds a home packet, hands it to the
 * screen, then checks which nodes show, what they read and which packets go out. The screen, the
 * society list, the home subject and the hero live in one fixture, so a test steers a click by
 * changing the subjects first. Recorded packets and toasts are taken as they are read: sent(),
 * takeFrames() and TakeToast() leave nothing behind for the next check. Tests that look at a
 * single step therefore drain the frames just before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCActionManager.h"
#include "net/NetPacket.h"
#include "net/packets/FarmPackets.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMSocietySubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "ui/controls/FarmCells.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/home/CHomeFarmLayer.h"
#include "ui/screens/home/HomeTestSupport.h"

namespace friendhomelayer_test {

using Tessarine::CFarmlandUnitCtl;
using Tessarine::CFriendHomeLayer;
using Tessarine::FarmFieldDefine;
using Tessarine::NetPacket_FriendFarmData;
using Tessarine::QMHomeSubject;
using Tessarine::QMSocietySubject;
using Tessarine::SocietyAttribute;
namespace hf = Tessarine::homefarm;

// The same spelling serves as the packet's owner, the friend added in SetUp and the key into
// society->entries. The case matters: a society refresh for "FRIEND" does not reload a home whose
// owner is "Friend".
const char* const kOwner = "Friend";
// Put into the config in SetUp and expected back, unchanged, in app->sounds after a cleaning.
const char* const kFeedSound = "sound/feed.mp3";

// One field record. States run 0 closed, 1 empty, 2 growing, 3 ripe; Field(2, 1, 2, 300) is a
// growing crop of kind 1 and quality 2 with 300 seconds to go. Leaving out the later arguments
// gives zeros, which is enough for closed and empty fields.
FarmFieldDefine Field(int state, int kind = 0, int quality = 0, unsigned int seconds = 0) {
    FarmFieldDefine field;
    field.state = state;
    field.cropKind = kind;
    field.quality = quality;
    field.secondsToRipe = seconds;
    return field;
}

// A friend's home: six fields (closed, empty, growing, ripe, ripe, empty), the
// pet house cleaned once, a level 2 throne without a guest.
NetPacket_FriendFarmData Home(const char* owner = kOwner) {
    // The answer has the same packet number, 98, as the request that Query() builds.
    NetPacket_FriendFarmData data(98);
    data.friendName = owner;
    data.petHouseState = 1;
    data.throneLevel = 2;
    // The position in the list is the field number, so tests can say "field 3" and mean the first
    // ripe one.
    data.fields = {Field(0), Field(1), Field(2, 1, 2, 300), Field(3, 0, 4), Field(3, 2, 1), Field(1)};
    return data;
}

// Builds a new screen for each test with kOwner already a friend. Nothing is shown yet after
// SetUp: the screen still has its empty look until showHome or visit is called.
class FriendHomeTest : public home_test_support::HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        addFriend(kOwner);
        // One bit per field: 1 << 3 is 0x08 and 1 << 4 is 0x10, together 0x18.
        society->entries[kOwner].stealableFields = 0x18;  // fields 3 and 4
        app->getConfig().AddAttribEx("Sound/Feed") = kFeedSound;
        screen = build<CFriendHomeLayer>(CFriendHomeLayer::kLayoutPath);
        ASSERT_NE(nullptr, screen);
        // Drops tips raised while building, so the first TakeToast() of a test reads that test's
        // own.
        Tessarine::TipInfoLayer::purgeData();
    }

    // The screen shown with that home, as the packet handler does it.
    void showHome(NetPacket_FriendFarmData data) {
        // Shown before the data arrives: hiding ends the listening to the subjects, and a setOwner
        // on the shown screen takes it up again.
        screen->setVisible(true);
        screen->setOwner(data);
    }

    // The packet the screen is expected to send when it asks for a home, for comparison through
    // sent().
    static Tessarine::NetPacket_String Query(const char* name) {
        Tessarine::NetPacket_String packet(98);
        packet.str1 = name;
        return packet;
    }
    // Expected packet of the steal (96) and throne (105) requests: a number in n1 and a name in
    // str1.
    static Tessarine::NetPacket_IntString IntString(unsigned short id, int n, const char* text) {
        Tessarine::NetPacket_IntString packet(id);
        packet.n1 = n;
        packet.str1 = text;
        return packet;
    }

    // Null when the layout has no node for that field, as the test with the edited layout relies
    // on.
    CFarmlandUnitCtl* field(int index) { return screen->getField(static_cast<unsigned int>(index)); }
    static bool part(CFarmlandUnitCtl* cell, int tag) { return shown(cell, tag); }
    std::string value(int tag) { return iconText(screen, tag); }
    // Counts the actions the director's manager runs on the node. A tag that is not found also
    // gives false, so a false result alone does not prove the node exists.
    bool shaking(int tag) {
        cocos2d::CCNode* node = Tessarine::NodeUtil::getDeepChildByTag(screen, tag);
        return node && director->getActionManager()->numberOfRunningActionsInTarget(node) > 0;
    }
    // The handler the layout binds to that button name, pressed.
    void press(const char* name, cocos2d::CCObject* sender) {
        const cocos2d::SEL_MenuHandler handler = screen->getMenuSelectorFunc(name);
        // Calling through a null member pointer is undefined, hence the check before the call.
        // ASSERT_NE leaves press() alone; the test that called it carries on.
        ASSERT_NE(nullptr, handler) << name;
        (screen->*handler)(sender);
    }
    void click(CFarmlandUnitCtl* cell) {
        // The event goes into the cell and not into the screen's handler, so the link from cell to
        // screen is tested along with the steal itself.
        cell->rnOnNativeTouchEvent(cocos2d::CCPoint(65, 50), cocos2d::kCCTouchEventClick, nullptr);
    }

    // Set in SetUp. A test that drops the built screens has to null it, since it would point at a
    // destroyed node.
    CFriendHomeLayer* screen = nullptr;
};

// ---- building and the empty look ----

TEST_F(FriendHomeTest, BuiltWithTheEmptyLookAndNoOwnCounters) {
    // Without records all six fields look closed and have no expand mark. In a shown home a closed
    // field does carry that mark, so its absence here tells "no data" from "closed".
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(nullptr, field(i)) << i;
        EXPECT_EQ(i, field(i)->getUITag());
        EXPECT_FALSE(part(field(i), CFarmlandUnitCtl::kOpenedTag)) << i;
        EXPECT_TRUE(part(field(i), CFarmlandUnitCtl::kClosedTag)) << i;
        EXPECT_FALSE(part(field(i), CFarmlandUnitCtl::kExpandTag)) << i;
        EXPECT_FALSE(part(field(i), CFarmlandUnitCtl::kRipeMarkTag)) << i;
    }
    // Two groups in one list: the hero's own counters, which have no place on a visit, and pet
    // house and throne parts that wait for a home's data.
    for (int tag :
         {hf::kPurseTag, hf::kCopperTag, hf::kGoldTag, hf::kVitalityTag, hf::kStealsTag, hf::kPetHouseTag,
          hf::kFeedCountTag, hf::kFeedTimerTag, hf::kGiftTag, hf::kThroneLevelTag, hf::kThroneUpTag, hf::kThroneTag})
        EXPECT_FALSE(shown(screen, tag)) << tag;
    // The lines for a pet house and a throne that are not open double as the look before any data.
    EXPECT_EQ("清扫功能未开放", text(screen, hf::kPetHouseClosedTag));
    EXPECT_TRUE(shown(screen, hf::kPetHouseClosedTag));
    EXPECT_EQ("聚灵功能未开放", text(screen, hf::kGoddessLineTag));
    EXPECT_TRUE(shown(screen, hf::kGoddessLineTag));
    EXPECT_TRUE(screen->getOwnerName().IsEmpty());
    EXPECT_EQ(0, screen->getExpPerMin());
}

TEST_F(FriendHomeTest, ResetClearsAShownHome) {
    // Every area gets something to undo: planted fields, a gift that shakes, and the hero himself
    // as the guest on the throne.
    NetPacket_FriendFarmData data = Home();
    data.petHouseState = 3;
    data.prayingOwnerName = "Hero";
    data.prayerSecondsLeft = 30;
    showHome(data);
    screen->reset();
    EXPECT_TRUE(screen->getOwnerName().IsEmpty());
    EXPECT_EQ(0, screen->getExpPerMin());
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(part(field(i), CFarmlandUnitCtl::kClosedTag)) << i;
        EXPECT_FALSE(part(field(i), CFarmlandUnitCtl::kExpandTag)) << i;
        EXPECT_FALSE(part(field(i), CFarmlandUnitCtl::kSeedlingTag)) << i;
        EXPECT_FALSE(part(field(i), CFarmlandUnitCtl::kCropTag)) << i;
        EXPECT_FALSE(part(field(i), CFarmlandUnitCtl::kRipeMarkTag)) << i;
        EXPECT_FALSE(part(field(i), CFarmlandUnitCtl::kCountdownTag)) << i;
    }
    EXPECT_FALSE(shown(screen, hf::kGiftTag));
    // Hiding the gift is not enough, its repeating shake has to stop too.
    EXPECT_FALSE(shaking(hf::kGiftTag));
    EXPECT_FALSE(shown(screen, hf::kFeedCountTag));
    EXPECT_TRUE(shown(screen, hf::kPetHouseClosedTag));
    EXPECT_FALSE(shown(screen, hf::kThroneTag));
    EXPECT_EQ("聚灵功能未开放", text(screen, hf::kGoddessLineTag));
    // The last home's guest no longer reloads anything.
    takeFrames();
    home->throneEvent(Tessarine::HFE_GoddessHome, 0, kdx_singlebyte::XString());
    // Second way to a reload, called directly. With "Hero" still remembered as guest, the event
    // above would have sent a query, as the test of the finishing goddess shows.
    screen->QueryNewDataIfIAmPrayer();
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(FriendHomeTest, AMissingFieldIsLoggedAndTheScreenStillBuilds) {
    // Works on an edited copy of the bundled layout, so the real file stays as it is.
    const std::string bundled = std::string(TESSARINE_BUNDLE_DIR) + "/" + CFriendHomeLayer::kLayoutPath;
    const std::string path = editedLayout(
        bundled, {{"t=\"14234\"", "t=\"99998\""}, {"t=\"14235\"", "t=\"99999\""}}, "friend_home.xml");
    // The log is shared with the fixture's own build in SetUp; cleared here, it holds the lines of
    // this build alone.
    main_layer_test_support::mainLog().clear();
    CFriendHomeLayer* partial = build<CFriendHomeLayer>(path);
    ASSERT_NE(nullptr, partial);
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "CFriendHomeLayer::initAfterCreate faild : cannot find node by tag[14235]"));
    // Both tags were renamed, yet just 14235 may be reported. The screen must do without 14234
    // silently.
    EXPECT_FALSE(main_layer_test_support::mainLogged("tag[14234]"));
    EXPECT_EQ(nullptr, partial->getField(5));
    // The fields that are there still show their records.
    NetPacket_FriendFarmData data = Home();
    partial->setVisible(true);
    // Home() has a record for field 5 as well, so setOwner has to pass over the null cell and
    // still fill the others.
    partial->setOwner(data);
    EXPECT_TRUE(part(partial->getField(3), CFarmlandUnitCtl::kRipeMarkTag));
}

TEST_F(FriendHomeTest, TheOwnFarmsButtonsAreBoundButDoNothingOnAVisit) {
    // A second screen is built on a cleared log, so a button name left without a handler would
    // show up as a "has no handler" line.
    main_layer_test_support::mainLog().clear();
    CFriendHomeLayer* built = build<CFriendHomeLayer>(CFriendHomeLayer::kLayoutPath);
    ASSERT_NE(nullptr, built);
    EXPECT_FALSE(main_layer_test_support::mainLogged("has no handler"));
    showHome(Home());
    // Drained before the loop, otherwise the first button would be blamed for earlier packets.
    takeFrames();
    for (const char* name : {"btnPlant", "btnPlantMoney", "btnPlantExp", "btnPlantVitality", "btnFieldUpLevel",
                             "btnFeedList", "btnFindGod", "btnKickOut", "btnCloseAll"}) {
        press(name, screen);
        EXPECT_TRUE(takeFrames().empty()) << name;
        EXPECT_EQ("", test_support::TakeToast()) << name;
    }
    // "btnCloseAll" and the others must not drop the visited home either.
    EXPECT_EQ(kOwner, std::string(screen->getOwnerName().c_str()));
}

// ---- a visit ----

TEST_F(FriendHomeTest, AVisitResetsPushesFullScreenAndAsks) {
    // Starts from a filled home that is then hidden, so the visit has both old data to clear and a
    // hidden screen to show.
    showHome(Home());
    takeFrames();
    screen->setVisible(false);
    screen->visit("Other");
    // back() on an empty stack is undefined, so the check has to end the test here.
    ASSERT_FALSE(mainLayer->getUIStack().empty());
    const Tessarine::CMainGameLayer::ui_stack_info& top = mainLayer->getUIStack().back();
    EXPECT_EQ(screen, top.node);
    EXPECT_EQ(Tessarine::CMainGameLayer::kHomeMask, top.mask);
    EXPECT_TRUE(top.fullscreen);
    EXPECT_TRUE(screen->isVisible());
    // No owner until the answer comes: visit() clears and asks, and setOwner() fills the name in
    // later.
    EXPECT_TRUE(screen->getOwnerName().IsEmpty());
    EXPECT_TRUE(part(field(3), CFarmlandUnitCtl::kClosedTag));
    Tessarine::NetPacket_String query = Query("Other");
    EXPECT_EQ(1, sent(query));
}

TEST_F(FriendHomeTest, BackKeyPopsTheScreen) {
    screen->visit(kOwner);
    screen->keyBackClicked();
    // The pop is read from the fixture's hooks, which record the node handed over.
    ASSERT_EQ(1u, hooks.pops.size());
    EXPECT_EQ(screen, hooks.pops[0]);
}

// ---- the fields ----

TEST_F(FriendHomeTest, FieldsShowTheirRecordsAndOnlyRipeOnesTheStealMark) {
    showHome(Home());
    EXPECT_EQ("Friend的家园", text(screen, hf::kTitleTag));
    // Expected parts per field, in the order of the checks below. The fields come from Home(), so
    // the rows must be kept in step with its list.
    struct Case {
        int index;
        bool opened, expand, seedling, crop, countdown, steal;
    } const cases[] = {
        {0, false, true, false, false, false, false},  // closed
        {1, true, false, false, false, false, false},  // empty
        {2, true, false, true, false, true, false},    // growing
        {3, true, false, false, true, false, true},    // ripe
        {4, true, false, false, true, false, true},    // ripe
        {5, true, false, false, false, false, false},  // empty
    };
    for (const Case& c : cases) {
        CFarmlandUnitCtl* cell = field(c.index);
        EXPECT_EQ(c.opened, part(cell, CFarmlandUnitCtl::kOpenedTag)) << c.index;
        // Derived from `opened`: a cell shows exactly one of its two grounds.
        EXPECT_EQ(!c.opened, part(cell, CFarmlandUnitCtl::kClosedTag)) << c.index;
        EXPECT_EQ(c.expand, part(cell, CFarmlandUnitCtl::kExpandTag)) << c.index;
        // The owner's opening terms are not known here.
        EXPECT_FALSE(part(cell, CFarmlandUnitCtl::kOpenPriceTag)) << c.index;
        // On the hero's own farm the next closed field shows a price or a level here; on a visit
        // both stay hidden even with the expand mark on.
        EXPECT_FALSE(part(cell, CFarmlandUnitCtl::kOpenLevelTag)) << c.index;
        EXPECT_EQ(c.seedling, part(cell, CFarmlandUnitCtl::kSeedlingTag)) << c.index;
        EXPECT_EQ(c.crop, part(cell, CFarmlandUnitCtl::kCropTag)) << c.index;
        EXPECT_EQ(c.countdown, part(cell, CFarmlandUnitCtl::kCountdownTag)) << c.index;
        EXPECT_EQ(c.steal, part(cell, CFarmlandUnitCtl::kRipeMarkTag)) << c.index;
    }
    // 300 s is 5 minutes, and no frame has run since the record was set, so the countdown still
    // reads its full time.
    EXPECT_EQ("00:05:00",
              text(Tessarine::NodeUtil::getDeepChildByTag(field(2), CFarmlandUnitCtl::kCountdownTag),
                   Tessarine::TimeCountCtl::kLabelTag));
}

TEST_F(FriendHomeTest, EightRecordsFillTheSixFieldsAndFewerKeepTheRest) {
    NetPacket_FriendFarmData data = Home();
    // All six cells are ripe so that any cell touched by the two closed records added next would
    // lose its mark.
    for (int i = 0; i < 6; ++i) data.fields[static_cast<size_t>(i)] = Field(3, 0, 1);
    data.fields.push_back(Field(0));
    data.fields.push_back(Field(0));
    showHome(data);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(part(field(i), CFarmlandUnitCtl::kRipeMarkTag)) << i;

    // Two records against six cells: fields 0 and 1 change while 2 to 5 keep the ripe look of the
    // home before. setOwner does not clear the fields it has no record for; reset() does that.
    NetPacket_FriendFarmData fewer = Home();
    fewer.fields = {Field(1), Field(0)};
    screen->setOwner(fewer);
    EXPECT_FALSE(part(field(0), CFarmlandUnitCtl::kRipeMarkTag));
    EXPECT_TRUE(part(field(1), CFarmlandUnitCtl::kClosedTag));
    for (int i = 2; i < 6; ++i) EXPECT_TRUE(part(field(i), CFarmlandUnitCtl::kRipeMarkTag)) << i;
}

TEST_F(FriendHomeTest, AGrowingFieldNeverReadsAsRipe) {
    NetPacket_FriendFarmData data = Home();
    // The state decides and not the time: with state 2 and kRipeSecs as the remaining seconds, the
    // field keeps its seedling and countdown and gets no steal mark.
    data.fields[2].secondsToRipe = CFarmlandUnitCtl::kRipeSecs;
    showHome(data);
    EXPECT_TRUE(part(field(2), CFarmlandUnitCtl::kSeedlingTag));
    EXPECT_FALSE(part(field(2), CFarmlandUnitCtl::kRipeMarkTag));
    EXPECT_TRUE(part(field(2), CFarmlandUnitCtl::kCountdownTag));
}

TEST_F(FriendHomeTest, AFieldClickStealsThroughTheHomeSubject) {
    // `stealable` is a bit mask: 0x08 is field 3, 0x02 field 1, 0x10 field 4. Each refusal row
    // breaks a single condition, so its toast is certain to come from that one. Four steals used
    // still passes and five does not.
    struct Case {
        const char* what;
        int index;
        uint8_t stealable;
        uint32_t stealsUsed;
        bool isFriend;
        const char* toast;  // null: sent
    } const cases[] = {
        {"stealable", 3, 0x08, 0, true, nullptr},
        {"any state: the subject decides", 1, 0x02, 4, true, nullptr},
        {"not stealable", 3, 0x10, 0, true, "无法偷取这块地"},
        {"no steals left", 3, 0x08, 5, true, "你今天已经没有偷菜的机会了"},
        {"not a friend", 3, 0x08, 0, false, "对方不是你的好友，无法偷取"},
    };
    showHome(Home());
    for (const Case& c : cases) {
        SocietyAttribute& entry = society->entries[kOwner];
        // The shown home stays the same throughout; the click is judged by the society entry and
        // the steal count as they are at that moment.
        entry.stealableFields = c.stealable;
        entry.flags = c.isFriend ? SocietyAttribute::c_FriendFlag : 0;
        home->stealCount = c.stealsUsed;
        // Packets and tips of the row before must not count for this one.
        takeFrames();
        Tessarine::TipInfoLayer::purgeData();
        click(field(c.index));
        // Packet 96 takes the field's index and the owner's name.
        Tessarine::NetPacket_IntString steal = IntString(96, c.index, kOwner);
        // A row expects either the packet or a toast, never both.
        EXPECT_EQ(c.toast ? 0 : 1, sent(steal)) << c.what;
        EXPECT_EQ(c.toast ? c.toast : "", test_support::TakeToast()) << c.what;
    }
}

// ---- the pet house ----

TEST_F(FriendHomeTest, PetHouseValueShowsCountGiftOrClosedText) {
    // Values 0 to 2 are the cleanings so far, shown out of 2. 3 puts the gift in place of the
    // count, 5 stands for a value without a look of its own and shows none of the three, and
    // c_PetHouseClosed brings up the closed line.
    struct Case {
        unsigned int value;
        const char* count;  // null: hidden
        bool gift;
        bool closed;
    } const cases[] = {
        {0, "0/2", false, false},   {1, "1/2", false, false},
        {2, "2/2", false, false},   {3, nullptr, true, false},
        {5, nullptr, false, false}, {NetPacket_FriendFarmData::c_PetHouseClosed, nullptr, false, true},
    };
    for (const Case& c : cases) {
        NetPacket_FriendFarmData data = Home();
        data.petHouseState = c.value;
        showHome(data);
        EXPECT_EQ(c.count != nullptr, shown(screen, hf::kFeedCountTag)) << c.value;
        if (c.count) {
            EXPECT_EQ(c.count, text(screen, hf::kFeedCountTag)) << c.value;
        }
        EXPECT_EQ(c.gift, shown(screen, hf::kGiftTag)) << c.value;
        // The row with 5 follows the gift row, so it also proves that a running shake is stopped
        // when the gift goes.
        EXPECT_EQ(c.gift, shaking(hf::kGiftTag)) << c.value;
        EXPECT_EQ(c.closed, shown(screen, hf::kPetHouseClosedTag)) << c.value;
        if (c.closed) {
            EXPECT_EQ("清扫功能未开放", text(screen, hf::kPetHouseClosedTag));
        }
    }
}

TEST_F(FriendHomeTest, GiftShakesToNinetyDegreesAndBack) {
    NetPacket_FriendFarmData data = Home();
    data.petHouseState = 3;
    showHome(data);
    cocos2d::CCNode* gift = Tessarine::NodeUtil::getDeepChildByTag(screen, hf::kGiftTag);
    ASSERT_NE(nullptr, gift);
    // An interval action in cocos2d spends its first step at elapsed time 0. This empty frame uses
    // that step up, so the next 0.3 s count in full: up to 90 degrees, then 0.3 s back to 0.
    frame(0.0f);
    frame(0.3f);
    EXPECT_NEAR(90.0f, gift->getRotation(), 0.5f);
    frame(0.3f);
    EXPECT_NEAR(0.0f, gift->getRotation(), 0.5f);
}

TEST_F(FriendHomeTest, ChickenStateShowsTheCount) {
    showHome(Home());
    // Changes the count alone, from the 1 in Home() to 2, without a new home packet.
    screen->updateChickenState(2);
    EXPECT_TRUE(shown(screen, hf::kFeedCountTag));
    EXPECT_EQ("2/2", text(screen, hf::kFeedCountTag));
    NetPacket_FriendFarmData data = Home();
    data.petHouseState = 3;
    screen->setOwner(data);
    // The gift has hidden the count; an update must bring it back, even for 0.
    screen->updateChickenState(0);
    EXPECT_TRUE(shown(screen, hf::kFeedCountTag));
    EXPECT_EQ("0/2", text(screen, hf::kFeedCountTag));
}

// Finds the cleaning button as a node. The handler needs the real sender because the sweep is
// added to it as a child.
class FeedButton : public FriendHomeTest {
protected:
    cocos2d::CCNode* button() {
        cocos2d::CCNode* found = nullptr;
        findFeed(screen, found);
        return found;
    }
    // The button bound to "btnFeed" is the one sitting on the pet house's menu.
    static void findFeed(cocos2d::CCNode* node, cocos2d::CCNode*& found) {
        // Keeps the first match: once `found` is set, the remaining calls return at once.
        if (found || !node) return;
        if (labelText(node) == "清 扫") {
            // The text belongs to a label inside the button, so the button is the label's parent.
            found = node->getParent();
            return;
        }
        cocos2d::CCArray* children = node->getChildren();
        // CCNode creates its child array when the first child is added, so a leaf gives null here.
        if (!children) return;
        for (unsigned int i = 0; i < children->count() && !found; ++i)
            findFeed(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i)), found);
    }
};

TEST_F(FeedButton, CleaningSendsPlaysAndSweeps) {
    showHome(Home());
    cocos2d::CCNode* sender = button();
    ASSERT_NE(nullptr, sender);
    // Sounds and log are emptied so that the counts below belong to this press.
    app->sounds.clear();
    main_layer_test_support::mainLog().clear();
    press("btnFeed", sender);
    // No earlier sweep to take off: nothing is reported missing.
    EXPECT_FALSE(main_layer_test_support::mainLogged("not found"));
    Tessarine::NetPacket_String feed(90);
    // The owner's name tells whose pet house is cleaned.
    feed.str1 = kOwner;
    EXPECT_EQ(1, sent(feed));
    ASSERT_EQ(1u, app->sounds.size());
    EXPECT_EQ(kFeedSound, app->sounds[0]);
    cocos2d::CCNode* anime = sender->getChildByTag(hf::kCleanAnimeTag);
    ASSERT_NE(nullptr, anime);

    // Cleaned already today: the old broom goes and no new one comes.
    home->cleanedByMe.push_back("FRIEND");
    app->sounds.clear();
    // "FRIEND" matches the owner "Friend": the list of cleaned houses is compared without regard
    // to case. The old sweep is taken off even though the cleaning is then refused.
    screen->btnFeedCallback(sender);
    EXPECT_EQ(nullptr, sender->getChildByTag(hf::kCleanAnimeTag));
    EXPECT_EQ(0, sent(feed));
    EXPECT_TRUE(app->sounds.empty());
    EXPECT_EQ("同一个宠舍每天只能清扫一次", test_support::TakeToast());
}

// ---- the throne ----

TEST(FriendHomeExp, GatheredExperienceByMinutesPassed) {
    // A gathering lasts 120 s and pays for whole minutes passed. 90 s left means 30 s passed and
    // pays 0; 30 s left means 90 s passed, one full minute, 10. More than 120 s left counts as not
    // begun, and -5 still pays the two full minutes, 20.
    struct Case {
        int perMinute, secondsLeft, shown;
    } const cases[] = {
        {10, 90, 0},  {10, 30, 10}, {10, 0, 20},  {10, 60, 10}, {10, 119, 0},
        {10, 120, 0}, {10, 150, 0}, {10, -5, 20}, {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, CFriendHomeLayer::GatheredExp(c.perMinute, c.secondsLeft))
            << c.perMinute << " " << c.secondsLeft;
}

TEST_F(FriendHomeTest, ThroneShowsLevelRateAndGathered) {
    // The rate is 10 per throne level: level 2 gives 20, and a finished gathering 2 x 20 = 40. The
    // level 7 row stores a rate of 0 while the control reads 30, the same text as the level 3 row
    // before it, so keep the rows in this order.
    struct Case {
        const char* what;
        int level;
        const char* guest;
        int seconds;
        const char* perMinute;
        const char* gathered;
        int stored;
    } const cases[] = {
        {"guest, 90 s left", 1, "Guest", 90, "10", "0", 10},
        {"guest, 30 s left", 1, "Guest", 30, "10", "10", 10},
        {"guest, done", 2, "Guest", 0, "20", "40", 20},
        {"guest, past two minutes", 1, "Guest", 150, "10", "0", 10},
        {"no guest", 3, "", 0, "30", "0", 30},
        {"past the table", 7, "Guest", 0, "30", "0", 0},
    };
    for (const Case& c : cases) {
        NetPacket_FriendFarmData data = Home();
        data.throneLevel = c.level;
        data.prayingOwnerName = c.guest;
        data.prayerSecondsLeft = c.seconds;
        showHome(data);
        EXPECT_TRUE(shown(screen, hf::kThroneTag)) << c.what;
        EXPECT_TRUE(shown(screen, hf::kThroneLevelTag)) << c.what;
        EXPECT_EQ("莲花王座 " + std::to_string(c.level) + "级", text(screen, hf::kThroneLevelTag)) << c.what;
        EXPECT_EQ(c.perMinute, value(hf::kExpPerMinTag)) << c.what;
        EXPECT_EQ(c.gathered, value(hf::kExpGatheredTag)) << c.what;
        EXPECT_EQ(c.stored, screen->getExpPerMin()) << c.what;
        // Raising the throne is for its owner, so a visitor has no upgrade button at any level.
        EXPECT_FALSE(shown(screen, hf::kThroneUpTag)) << c.what;
    }
}

TEST_F(FriendHomeTest, ThroneControlsFollowWhoGathers) {
    // The guest decides the controls. Another player's goddess shows without any control, the
    // hero's own adds the at-home part, and the speed-up needs time left too: "Hero" with 0 s has
    // none.
    struct Case {
        const char* guest;
        int seconds;
        const char* line;
        bool goddess, atHome, speedUp, idle;
    } const cases[] = {
        {"", 0, "没有正在聚灵的女神", false, false, false, true},
        {"Guest", 60, "Guest的女神", true, false, false, false},
        {"hero", 60, "hero的女神", true, true, true, false},  // the hero, any letter case
        {"Hero", 0, "Hero的女神", true, true, false, false},
    };
    for (const Case& c : cases) {
        NetPacket_FriendFarmData data = Home();
        data.prayingOwnerName = c.guest;
        data.prayerSecondsLeft = c.seconds;
        showHome(data);
        EXPECT_EQ(c.line, text(screen, hf::kGoddessLineTag)) << c.guest;
        EXPECT_EQ(c.goddess, shown(screen, hf::kGoddessNodeTag)) << c.guest;
        EXPECT_EQ(c.atHome, shown(screen, hf::kAtHomeTag)) << c.guest;
        EXPECT_EQ(c.speedUp, shown(screen, hf::kSpeedUpTag)) << c.guest;
        EXPECT_EQ(c.idle, shown(screen, hf::kIdleTag)) << c.guest;
        // These two parts belong to the hero's own farm, where one goes with a foreign guest and
        // the other with a goddess who is away.
        EXPECT_FALSE(shown(screen, hf::kGuestTag)) << c.guest;
        EXPECT_FALSE(shown(screen, hf::kAwayTag)) << c.guest;
    }
}

TEST_F(FriendHomeTest, ThroneLevelZeroKeepsTheResetLook) {
    NetPacket_FriendFarmData data = Home();
    // Level 0 means no throne, so guest and time in the same packet are ignored.
    data.throneLevel = 0;
    data.prayingOwnerName = "Guest";
    data.prayerSecondsLeft = 30;
    showHome(data);
    EXPECT_FALSE(shown(screen, hf::kThroneTag));
    EXPECT_FALSE(shown(screen, hf::kThroneLevelTag));
    EXPECT_FALSE(shown(screen, hf::kThroneUpTag));
    EXPECT_EQ("聚灵功能未开放", text(screen, hf::kGoddessLineTag));
    EXPECT_EQ(0, screen->getExpPerMin());

    // A home that loses its throne between two loads looks the same.
    showHome(Home());
    EXPECT_TRUE(shown(screen, hf::kThroneTag));
    // setOwner itself has to take the throne down again; there is no reset() between the two
    // homes.
    showHome(data);
    EXPECT_FALSE(shown(screen, hf::kThroneTag));
    EXPECT_EQ("聚灵功能未开放", text(screen, hf::kGoddessLineTag));
}

TEST_F(FriendHomeTest, GatheredExperienceGrowsEachMinute) {
    NetPacket_FriendFarmData data = Home();
    data.throneLevel = 1;
    data.prayingOwnerName = "Hero";
    // 90 s left is 30 s into the gathering, so the first full minute is 30 s away.
    data.prayerSecondsLeft = 90;
    showHome(data);
    EXPECT_EQ("0", value(hf::kExpGatheredTag));
    // A new timer's first frame only starts it.
    for (int i = 0; i < 29; ++i) frame(1.0f);
    EXPECT_EQ("0", value(hf::kExpGatheredTag));
    // The 29 frames above counted 28 s, leaving 62 s. Two more bring it to 60 s left, one full
    // minute passed, and the value steps from 0 to 10.
    frame(1.0f);
    frame(1.0f);
    EXPECT_EQ("10", value(hf::kExpGatheredTag));
    // Another 60 s ends the gathering: two minutes at 10 each.
    for (int i = 0; i < 60; ++i) frame(1.0f);
    EXPECT_EQ("20", value(hf::kExpGatheredTag));
}

TEST_F(FriendHomeTest, ThroneButtonsActThroughTheHomeSubject) {
    NetPacket_FriendFarmData data = Home();
    data.prayingOwnerName = "Hero";
    data.prayerSecondsLeft = 60;
    showHome(data);
    // The handlers just look for a sweep under their sender, so a plain node will do.
    cocos2d::CCNode* sender = cocos2d::CCNode::create();
    main_layer_test_support::mainLog().clear();
    press("btnPray", sender);
    // No earlier sweep to take off: nothing is reported missing.
    EXPECT_FALSE(main_layer_test_support::mainLogged("not found"));
    takeFrames();
    // Puts a node where an earlier sweep would be; pressing must take it off.
    sender->addChild(cocos2d::CCNode::create(), 0, hf::kCleanAnimeTag);
    press("btnPray", sender);
    EXPECT_EQ(nullptr, sender->getChildByTag(hf::kCleanAnimeTag));
    // The throne requests share packet 105 and differ in n1: 13 gathers and names the host, 15 and
    // 25 go out with an empty name.
    Tessarine::NetPacket_IntString live = IntString(105, 13, kOwner);
    EXPECT_EQ(1, sent(live));

    // Taking the experience and speeding up both act on a gathering under way, so the home subject
    // must first know a host.
    home->goddessHost = kOwner;
    press("btnAwardExp", sender);
    Tessarine::NetPacket_IntString end = IntString(105, 15, "");
    EXPECT_EQ(1, sent(end));
    press("btnSpeedUpPray", sender);
    Tessarine::NetPacket_IntString speedUp = IntString(105, 25, "");
    EXPECT_EQ(1, sent(speedUp));

    // With the host cleared the same button sends nothing and answers with a toast.
    home->goddessHost = kdx_singlebyte::XString();
    press("btnAwardExp", sender);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ("你的女神没有在聚灵中", test_support::TakeToast());
}

// ---- reloading ----

TEST_F(FriendHomeTest, ASocietyRefreshOfExactlyTheOwnerReloads) {
    showHome(Home());
    // Both the event and the exact spelling must fit. This is stricter than the guest check in the
    // next test, which ignores case.
    struct Case {
        Tessarine::SocietyEvent event;
        const char* name;
        int reloads;
    } const cases[] = {
        {Tessarine::SE_Refreshed, "Friend", 1}, {Tessarine::SE_Refreshed, "FRIEND", 0},
        {Tessarine::SE_Refreshed, "friend", 0}, {Tessarine::SE_Refreshed, "Other", 0},
        {Tessarine::SE_Added, "Friend", 0},     {Tessarine::SE_Removed, "Friend", 0},
    };
    for (const Case& c : cases) {
        takeFrames();
        society->event(society.get(), c.event, c.name);
        Tessarine::NetPacket_String query = Query(kOwner);
        EXPECT_EQ(c.reloads, sent(query)) << c.event << " " << c.name;
    }
}

TEST_F(FriendHomeTest, MyGoddessFinishingReloadsWhenSheGatheredHere) {
    // "hero" counts as the player "Hero". The other two events leave the home as it is even when
    // he is the guest, so neither asks again.
    struct Case {
        const char* guest;
        Tessarine::HomeFuncEvent event;
        int reloads;
    } const cases[] = {
        {"hero", Tessarine::HFE_GoddessHome, 1}, {"Guest", Tessarine::HFE_GoddessHome, 0},
        {"", Tessarine::HFE_GoddessHome, 0},     {"Hero", Tessarine::HFE_GuestLeft, 0},
        {"Hero", Tessarine::HFE_GoddessAway, 0},
    };
    for (const Case& c : cases) {
        NetPacket_FriendFarmData data = Home();
        data.prayingOwnerName = c.guest;
        // A new home for each row replaces the remembered guest of the row before.
        showHome(data);
        takeFrames();
        home->throneEvent(c.event, 0, kdx_singlebyte::XString());
        Tessarine::NetPacket_String query = Query(kOwner);
        EXPECT_EQ(c.reloads, sent(query)) << c.guest << " " << c.event;
    }
}

TEST_F(FriendHomeTest, HidingStopsListeningAndTheNextOwnerListensAgain) {
    NetPacket_FriendFarmData data = Home();
    data.prayingOwnerName = "Hero";
    showHome(data);
    screen->setVisible(false);
    // Drained after hiding, so the two events below answer for themselves.
    takeFrames();
    society->event(society.get(), Tessarine::SE_Refreshed, kOwner);
    home->throneEvent(Tessarine::HFE_GoddessHome, 0, kdx_singlebyte::XString());
    EXPECT_TRUE(takeFrames().empty());

    showHome(data);
    // The second setOwner must not register again, or one refresh would send two queries.
    screen->setOwner(data);  // twice: still one listener
    society->event(society.get(), Tessarine::SE_Refreshed, kOwner);
    Tessarine::NetPacket_String query = Query(kOwner);
    EXPECT_EQ(1, sent(query));
}

TEST_F(FriendHomeTest, ADestroyedScreenLeavesTheSubjects) {
    showHome(Home());
    // Destroys the screen while both subjects live on. The events that follow would reach a dead
    // listener if it had not signed off.
    dropBuilt();
    screen = nullptr;
    takeFrames();
    society->event(society.get(), Tessarine::SE_Refreshed, kOwner);
    home->throneEvent(Tessarine::HFE_GoddessHome, 0, kdx_singlebyte::XString());
    EXPECT_TRUE(takeFrames().empty());
}

// ---- picture ----

class FriendHomeRender : public FriendHomeTest {
protected:
    // Switches the base fixture to offscreen drawing, which the renderer calls below need.
    bool offscreen() const override { return true; }
};

TEST_F(FriendHomeRender, AFriendsHomeWithRipeFieldsTheGiftAndAGuest) {
    NetPacket_FriendFarmData data = Home("青云子");
    data.petHouseState = 3;
    data.throneLevel = 2;
    data.prayingOwnerName = "Hero";
    data.prayerSecondsLeft = 45;
    data.fields = {Field(3, 0, 4), Field(3, 1, 2), Field(2, 2, 1, 1800), Field(3, 2, 3), Field(1), Field(0)};
    // The same order as a real visit: visit() clears, pushes and asks, then the answer fills the
    // screen.
    screen->visit("青云子");
    screen->setOwner(data);
    ASSERT_TRUE(deliverPictures());
    // Ten frames of 1/30 s are a third of a second, so the 1800 s countdown must still read
    // 00:30:00 below. Pictures are delivered again afterwards to catch those first wanted during
    // these frames.
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("FriendHomeRender", "friend_home"));
    // What the picture is for: whose home, the ripe fields one may steal
    // from, the growing one's time, the gift, and the hero's goddess there.
    EXPECT_EQ("青云子的家园", text(screen, hf::kTitleTag));
    // Fields 0, 1 and 3 are ripe. This owner was never added as a friend, so the mark follows the
    // record's state and does not promise that a steal will be accepted.
    const bool steal[] = {true, true, false, true, false, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(steal[i], part(field(i), CFarmlandUnitCtl::kRipeMarkTag)) << i;
    EXPECT_TRUE(part(field(2), CFarmlandUnitCtl::kSeedlingTag));
    EXPECT_TRUE(part(field(5), CFarmlandUnitCtl::kClosedTag));
    EXPECT_EQ("00:30:00", text(Tessarine::NodeUtil::getDeepChildByTag(field(2), CFarmlandUnitCtl::kCountdownTag),
                               Tessarine::TimeCountCtl::kLabelTag));
    EXPECT_TRUE(shown(screen, hf::kGiftTag));
    EXPECT_EQ("莲花王座 2级", text(screen, hf::kThroneLevelTag));
    EXPECT_EQ("Hero的女神", text(screen, hf::kGoddessLineTag));
    EXPECT_TRUE(shown(screen, hf::kAtHomeTag));
    // 45 s are left and the guest is the hero, the two conditions for the speed-up.
    EXPECT_TRUE(shown(screen, hf::kSpeedUpTag));
    EXPECT_FALSE(shown(screen, hf::kIdleTag));
}

}  // namespace friendhomelayer_test
