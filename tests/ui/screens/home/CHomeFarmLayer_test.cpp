/*
 * Exercises the screen of the hero's own farm, with its fields, plant panel, pet house, throne and
 * counters. A test writes state into the home subject, the hero and the time pool, then clicks a
 * field, calls a button handler or fires an event, and looks at nodes, message box, toasts and
 * sent frames. The screen is built on the first farm() call and shows what was set before it;
 * later changes reach the nodes through an event, an update call or the opening of a panel.
 * Reading frames with takeFrames(), sent() or sentCount() also uses them up, so each check covers
 * what went out since the last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "cocos2d/CCActionManager.h"
#include "net/NetPacket.h"
#include "map/ActionShape.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/FarmCells.h"
#include "ui/screens/social/SocietyLayer.h"
#include "ui/screens/home/HomeTestSupport.h"
#include "tables/RoleAttribute.h"
#include "unit/QMPetUnit.h"
#include "unit/QMTipinfo.h"

namespace home_farm_layer_test {

using home_test_support::HomeFixture;
using Tessarine::CHomeFarmLayer;
using Tessarine::MessageLayer;
using Tessarine::QMHomeSubject;
namespace hf = Tessarine::homefarm;
// A whole packet as sent, so a comparison covers its number and all of its contents.
typedef std::vector<unsigned char> Bytes;

// Harvesting and speeding up share one packet: `speedUp` is 0 for a ripe field and 1 for a growing
// one that is paid for.
Bytes HarvestFrame(int field, int speedUp) {
    Tessarine::NetPacket_IntInt packet(QMHomeSubject::c_HarvestPacket);
    packet.n1 = field;
    packet.n2 = speedUp;
    return test_support::PacketFrame(packet);
}

// For requests that consist of the packet number alone.
Bytes NullFrame(unsigned short id) {
    Tessarine::NetPacket_Null packet(id);
    return test_support::PacketFrame(packet);
}

// Reads the node's own flag; a hidden parent is not taken into account. An unknown tag gives false
// too, so expecting false does not prove that the node exists.
bool Visible(cocos2d::CCNode* root, int tag) {
    cocos2d::CCNode* node = Tessarine::NodeUtil::getDeepChildByTag(root, tag);
    return node && node->isVisible();
}

// Starts with enough gold and copper for the costs in these tests, so a refusal comes from the
// rule under test. Tests about a lack of money set the amount themselves.
class HomeFarm : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        setGold(1000);
        setCopper(100000);
    }
    CHomeFarmLayer* farm() {
        // Built on first use, which lets a test prepare fields, timers and levels beforehand and
        // then see how a fresh screen shows them. Later calls return the same layer.
        if (!layerBuilt) layerBuilt = buildFarm();
        return layerBuilt;
    }
    // Whether part `tag` of field `index` shows.
    bool fieldPart(int index, int tag) {
        // False as well for an index without a field.
        Tessarine::CFarmlandUnitCtl* field = farm()->getField(static_cast<unsigned int>(index));
        return field && Visible(field, tag);
    }
    // Calls the screen's click handler directly, past the touch handling of the cell.
    void click(int index) { farm()->onFarmfieldClicked(farm()->getField(static_cast<unsigned int>(index))); }
    cocos2d::CCNode* part(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(farm(), tag); }

    // Null until farm() is first called. Go through farm() and not through this pointer.
    CHomeFarmLayer* layerBuilt = nullptr;
};

// ---- speed-up cost ----

struct CostCase {
    int seconds;
    int gold;
};

TEST(HomeFarmSpeedUpCost, HalfAGoldPerStartedMinuteAtLeastOne) {
    // The values fit (seconds / 60 + 1) / 2 in whole numbers, with 1 as the least. 179 s gives (2
    // + 1) / 2 = 1 and 180 s gives (3 + 1) / 2 = 2. INT_MAX gives 35791395 / 2 = 17895697, which
    // also shows that the sum does not overflow.
    const CostCase cases[] = {{90, 1}, {3600, 30}, {59, 1}, {121, 1}, {179, 1}, {180, 2},
                              {0, 1},  {-120, 1},  {INT_MAX, 17895697}};
    for (const CostCase& c : cases) EXPECT_EQ(c.gold, Tessarine::QMHomeSubject::SpeedUpCost(c.seconds)) << c.seconds << " s";
}

TEST_F(HomeFarm, AGrowingFieldAsksToSpeedUpForItsCost) {
    const CostCase cases[] = {{90, 1}, {3600, 30}, {59, 1}, {121, 1}};
    for (const CostCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        // State 2 is a growing field. Its remaining time is kept apart from it, in a timer, so
        // both have to be set.
        setField(0, 2);
        setFieldTimer(0, c.seconds);
        click(0);
        ASSERT_NE(nullptr, box());
        EXPECT_EQ("加速生长需花费", boxText(MessageLayer::kTagContent));
        EXPECT_EQ("加 速", boxText(MessageLayer::kTagButton1));
        // The cast gives null for a control of another type, which the next check reports before
        // it is used.
        Tessarine::IconValueCtl* price = dynamic_cast<Tessarine::IconValueCtl*>(box()->findPart(MessageLayer::kTagValue));
        ASSERT_NE(nullptr, price);
        EXPECT_EQ(Tessarine::ValueIconShow_Gold, price->valueClassify);
        EXPECT_EQ(std::to_string(c.gold), labelText(price->valueLabel));
        EXPECT_EQ(0u, sentCount()) << "nothing goes out before the answer";
        // The box has to go, or the next row would read the old one.
        removeBoxes();
    }
}

TEST_F(HomeFarm, TheSpeedUpAnswerHarvestsAndMayStopAsking) {
    // `flags` is what the box reports on closing: one button's bit, with the switch-off bit added
    // when the player no longer wants to be asked. `remembered` is the value then expected under
    // kAffirmKey.
    struct Answer {
        unsigned int flags;
        bool sends;
        const char* remembered;
    };
    // The remembering row must stay last. Once the key is set, a click on a growing field goes out
    // without a box, and the check for a box would fail.
    const Answer answers[] = {
        {MessageLayer::kResultSecond, false, ""},
        {MessageLayer::kResultFirst, true, ""},
        {MessageLayer::kResultFirst | MessageLayer::kResultSwitchOff, true, "1"},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.flags);
        setField(1, 2);
        setFieldTimer(1, 600);
        click(1);
        ASSERT_NE(nullptr, box());
        // Closes the box with the chosen answer, the way its buttons report one.
        box()->onCloseMessageBox(a.flags);
        EXPECT_EQ(a.sends ? std::vector<Bytes>{HarvestFrame(1, 1)} : std::vector<Bytes>{}, takeFrames());
        EXPECT_EQ(a.remembered, profile(CHomeFarmLayer::kAffirmKey));
        // The name under which the setting is kept is written together with the key and is missing
        // without it.
        EXPECT_EQ(a.remembered[0] ? "农场" : "", profile("Affirm/HomeFarmLand/Name"));
    }
}

TEST_F(HomeFarm, WithTheAffirmKeyAGrowingFieldIsSpedUpWithoutAsking) {
    // Set before the click: the same "1" that the switch-off answer stores.
    app->getProfile().AddAttribEx(CHomeFarmLayer::kAffirmKey) = "1";
    setField(2, 2);
    setFieldTimer(2, 300);
    click(2);
    EXPECT_EQ(nullptr, box());
    EXPECT_EQ(std::vector<Bytes>{HarvestFrame(2, 1)}, takeFrames());
}

TEST_F(HomeFarm, AGrowingFieldWhoseTimerReadsZeroDoesNothing) {
    // With the question switched off, a speed-up would go out at once, so zero frames proves that
    // nothing was tried and not just that a question is pending.
    app->getProfile().AddAttribEx(CHomeFarmLayer::kAffirmKey) = "1";
    setField(0, 2);
    click(0);  // no timer at all
    // A timer that exists but has run out must behave like no timer. The field is still in state
    // 2, so it is not harvested either.
    setFieldTimer(0, 0);
    click(0);
    EXPECT_EQ(nullptr, box());
    EXPECT_EQ(0u, sentCount());
    EXPECT_EQ("", test_support::TakeToast());
}

// ---- clicks by state ----

TEST_F(HomeFarm, ARipeFieldIsHarvestedAndAnEmptyOneOpensThePlantPanel) {
    // Ripe is 3 and empty is 1. The test never changes field 0 after its harvest, so it can be
    // clicked again as ripe further down.
    setField(0, 3);
    setField(1, 1);
    click(0);
    EXPECT_EQ(std::vector<Bytes>{HarvestFrame(0, 0)}, takeFrames());
    EXPECT_FALSE(Visible(farm(), hf::kPlantPanelTag));
    click(1);
    // The panel works on the selected field, so the index has to be kept when it opens.
    EXPECT_EQ(1, farm()->getSelectedField());
    EXPECT_TRUE(Visible(farm(), hf::kPlantPanelTag));
    EXPECT_EQ(0u, sentCount());
    // Any other click closes it again.
    click(0);
    EXPECT_FALSE(Visible(farm(), hf::kPlantPanelTag));
}

TEST_F(HomeFarm, OnlyTheNextClosedFieldCanBeOpened) {
    // High enough that the hero's level cannot be the reason for the refusal.
    setLevel(30);
    openFields(2);
    // Fields 0 and 1 are open, which makes 2 the next one; 4 would leave a gap.
    click(4);
    EXPECT_EQ("该田地现在还不能开垦", test_support::TakeToast());
    EXPECT_EQ(0u, sentCount());
    click(2);
    // The request carries no index. That works because a single field, the first closed one, can
    // be opened at any time.
    EXPECT_EQ(std::vector<Bytes>{NullFrame(QMHomeSubject::c_ExpandPacket)}, takeFrames());
}

TEST_F(HomeFarm, ExpandMarksShowOnTheNextFieldOnly) {
    // With n fields open the mark sits on field n, counted from 0. With all six open there is none
    // left to mark.
    struct Case {
        unsigned int open;
        int marked;  // -1: none
    };
    const Case cases[] = {{0, 0}, {2, 2}, {5, 5}, {6, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        // Cleared first, as the number of open fields changes from row to row.
        home->fields.clear();
        openFields(c.open);
        // Writing to home->fields tells the screen nothing, so each field is updated by hand.
        for (unsigned int i = 0; i < 6; ++i) farm()->updateFarmfield(i);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(i == c.marked, fieldPart(i, Tessarine::CFarmlandUnitCtl::kExpandTag)) << "field " << i;
            EXPECT_EQ(i < static_cast<int>(c.open), fieldPart(i, Tessarine::CFarmlandUnitCtl::kOpenedTag));
        }
    }
}

TEST_F(HomeFarm, FieldsShowTheirGrowthAndFollowTheHomeEvents) {
    // The arguments are index, state, kind and quality.
    setField(0, 2, 1, 3);
    setFieldTimer(0, 90);
    setField(1, 3, 2, 1);
    farm();
    EXPECT_TRUE(fieldPart(0, Tessarine::CFarmlandUnitCtl::kSeedlingTag));
    EXPECT_TRUE(fieldPart(0, Tessarine::CFarmlandUnitCtl::kCountdownTag));
    EXPECT_FALSE(fieldPart(0, Tessarine::CFarmlandUnitCtl::kRipeMarkTag));
    EXPECT_TRUE(fieldPart(1, Tessarine::CFarmlandUnitCtl::kCropTag));
    EXPECT_TRUE(fieldPart(1, Tessarine::CFarmlandUnitCtl::kRipeMarkTag));
    // Field 2 was never set and so counts as closed. After two open fields it is the next to open.
    EXPECT_TRUE(fieldPart(2, Tessarine::CFarmlandUnitCtl::kExpandTag));

    // Field 2 opens: it and the one after it are shown again.
    setField(2, 1);
    home->farmEvent(Tessarine::HFE_Expand, 2, 0, "");
    // One event has to refresh two cells: field 2 loses its expand mark and field 3 takes it over.
    EXPECT_TRUE(fieldPart(2, Tessarine::CFarmlandUnitCtl::kOpenedTag));
    EXPECT_FALSE(fieldPart(2, Tessarine::CFarmlandUnitCtl::kExpandTag));
    EXPECT_TRUE(fieldPart(3, Tessarine::CFarmlandUnitCtl::kExpandTag));

    // Harvested, and a field index from nowhere changes nothing.
    setField(1, 1);
    home->farmEvent(Tessarine::HFE_Harvest, 1, 0, "");
    home->farmEvent(Tessarine::HFE_Harvest, -1, 0, "");
    home->farmEvent(Tessarine::HFE_Harvest, 9, 0, "");
    // Still right after the two events with index -1 and 9, which lie outside the six fields and
    // must be passed over.
    EXPECT_FALSE(fieldPart(1, Tessarine::CFarmlandUnitCtl::kCropTag));
}

TEST_F(HomeFarm, AHeroLevelChangeShowsTheNextFieldsTermsAgain) {
    // Field 2 is now the next closed one, and it asks for hero level 10.
    openFields(2);
    farm();
    EXPECT_EQ("10级开放", text(farm()->getField(2), Tessarine::CFarmlandUnitCtl::kOpenLevelTag));
    EXPECT_FALSE(fieldPart(2, Tessarine::CFarmlandUnitCtl::kOpenPriceTag));
    // The level alone redraws nothing; the event on the next line does. At 12 the level line gives
    // way to the price.
    setLevel(12);
    hero->singleValueEvent(Tessarine::SVC_Level, 12, 1);
    EXPECT_TRUE(fieldPart(2, Tessarine::CFarmlandUnitCtl::kOpenPriceTag));
    EXPECT_FALSE(fieldPart(2, Tessarine::CFarmlandUnitCtl::kOpenLevelTag));
    EXPECT_EQ("5000", iconText(farm()->getField(2), Tessarine::CFarmlandUnitCtl::kOpenPriceTag));
}

// ---- plant panel and crop list ----

struct UpgradeCase {
    const char* name;
    unsigned int fieldLevel;
    int heroLevel;
    // The four expectations build on each other: a hidden button has nothing more to check, and a
    // shown one carries either a cost or a needed level.
    bool shown;
    bool enabled;
    const char* cost;   // "" hidden
    const char* level;  // "" hidden
};

TEST_F(HomeFarm, ThePlantPanelsUpgradeButtonFollowsTheLevelRows) {
    // Field level 4 is the last, so its button disappears. A hero of level 5 sees the button
    // disabled, with the needed level 10 in place of a cost. From level 1 the upgrade costs 1000
    // copper and from level 3 it costs 30 gold.
    const UpgradeCase cases[] = {
        {"last level", 4, 30, false, false, "", ""},
        {"hero too low", 1, 5, true, false, "", "10级开放"},
        {"copper row", 1, 30, true, true, "1000", ""},
        {"gold row", 3, 30, true, true, "30", ""},
    };
    for (const UpgradeCase& c : cases) {
        SCOPED_TRACE(c.name);
        setLevel(c.heroLevel);
        // The fifth argument is the field's level, from which the row for the next one is chosen.
        setField(0, 1, 0, 0, c.fieldLevel);
        click(0);
        Tessarine::CMenuTTFLabel* upgrade = dynamic_cast<Tessarine::CMenuTTFLabel*>(part(hf::kFieldUpTag));
        // The cast gives null for a missing node too, so this check covers both.
        ASSERT_NE(nullptr, upgrade);
        EXPECT_EQ(c.shown, upgrade->isVisible());
        if (!c.shown) continue;
        EXPECT_EQ(c.enabled, upgrade->isEnabled());
        EXPECT_EQ(*c.cost != 0, Visible(farm(), hf::kFieldUpCostTag));
        if (*c.cost) {
            EXPECT_EQ(c.cost, iconText(farm(), hf::kFieldUpCostTag));
        }
        EXPECT_EQ(*c.level != 0, Visible(farm(), hf::kFieldUpLevelTag));
        if (*c.level) {
            EXPECT_EQ(c.level, text(farm(), hf::kFieldUpLevelTag));
        }
    }
}

TEST_F(HomeFarm, ThePanelButtonsPopInOneAfterAnother) {
    setLevel(30);
    setField(0, 1);
    click(0);
    // Uses up the first step of the actions, which takes no time, so that the waits below count in
    // full.
    frame(0.0f);
    std::vector<cocos2d::CCNode*> buttons;
    // Relies on the button tags being consecutive and in the order in which the buttons appear.
    for (int tag = hf::kFieldUpTag; tag <= hf::kPlantVitalityTag; ++tag) buttons.push_back(part(tag));
    for (cocos2d::CCNode* button : buttons) {
        ASSERT_NE(nullptr, button);
        EXPECT_TRUE(button->isVisible());
        EXPECT_FLOAT_EQ(0.2f, button->getScale());
    }
    run(0.05f);
    EXPECT_NE(0.2f, buttons[0]->getScale());
    // An exact comparison on purpose: during its wait the second button's scale has not been
    // touched at all.
    EXPECT_EQ(0.2f, buttons[1]->getScale()) << "the second waits 0.1 s";
    run(1.0f);
    for (cocos2d::CCNode* button : buttons) EXPECT_FLOAT_EQ(1.0f, button->getScale());
}

TEST_F(HomeFarm, TheCropListShowsOnlyQualitiesWithRowsSteppingTheirDelays) {
    // The qualities that have a row for each kind. There are gaps: kind 0 has no quality 3 and
    // kind 2 no quality 1.
    struct Case {
        int kind;
        std::vector<int> qualities;
    };
    const Case cases[] = {{0, {0, 1, 2, 4}}, {1, {0, 1}}, {2, {0, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        setField(0, 1);
        click(0);
        farm()->openPlantList(c.kind);
        // The actions' first step takes no time: make it a frame of its own.
        frame(0.0f);
        EXPECT_EQ(c.kind, farm()->getSelectedKind());
        EXPECT_TRUE(Visible(farm(), hf::kPlantListTag));
        // Gathers the visible entries in order, because the delay goes by place in this list and
        // not by quality. Quality 4 of kind 0 is the fourth shown and starts after 0.18 s, not
        // after 0.24 s.
        std::vector<cocos2d::CCNode*> shown;
        for (int quality = 0; quality <= 4; ++quality) {
            // An entry's tag is the first tag plus its quality, so all five nodes exist even when
            // some are hidden.
            cocos2d::CCNode* entry = part(hf::kFirstPlantEntryTag + quality);
            ASSERT_NE(nullptr, entry);
            const bool listed = std::find(c.qualities.begin(), c.qualities.end(), quality) != c.qualities.end();
            EXPECT_EQ(listed, entry->isVisible()) << "quality " << quality;
            if (listed) shown.push_back(entry);
        }
        // Entry n of those shown starts growing after 0.06 s x n.
        float now = 0.0f;
        // run() takes a duration while the checks name points in time; this turns one into the
        // other.
        auto advanceTo = [&](float t) {
            if (t > now) run(t - now);
            now = t;
        };
        for (size_t n = 0; n < shown.size(); ++n) {
            const float delay = 0.06f * static_cast<float>(n);
            if (n > 0) {
                // Checked 0.01 s before the start and 0.03 s after it, so a wrong step between the
                // entries shows up on one side or the other.
                advanceTo(delay - 0.01f);
                EXPECT_FLOAT_EQ(0.01f, shown[n]->getScale()) << "entry " << n << " still waits";
            }
            advanceTo(delay + 0.03f);
            EXPECT_NE(0.01f, shown[n]->getScale()) << "entry " << n << " grows";
        }
        run(1.0f);
        for (cocos2d::CCNode* entry : shown) EXPECT_FLOAT_EQ(1.0f, entry->getScale());
    }
}

TEST_F(HomeFarm, CropEntriesShowCostAndYieldWithTheKindsIcon) {
    // What a crop yields depends on its kind, and the icon has to tell which: copper for 0,
    // experience for 1, vigour for 2.
    struct Case {
        int kind;
        Tessarine::ValueIconShow icon;
    };
    const Case cases[] = {{0, Tessarine::ValueIconShow_Copper},
                          {1, Tessarine::ValueIconShow_Exp},
                          {2, Tessarine::ValueIconShow_Vigour}};
    for (const Case& c : cases) {
        setField(0, 1);
        click(0);
        farm()->openPlantList(c.kind);
        // The nodes are the same for every kind and are filled anew by openPlantList, so the entry
        // is read after the list is opened.
        cocos2d::CCNode* entry = part(hf::kFirstPlantEntryTag);
        Tessarine::IconValueCtl* yield = dynamic_cast<Tessarine::IconValueCtl*>(entry->getChildByTag(hf::kEntryYieldTag));
        ASSERT_NE(nullptr, yield);
        EXPECT_EQ(c.icon, yield->valueClassify);
        EXPECT_EQ("1", iconText(entry, hf::kEntryCostTag));
    }
    // The list still shows the last kind of the loop, hence the reading for kind 2.
    EXPECT_EQ("10", iconText(part(hf::kFirstPlantEntryTag), hf::kEntryYieldTag)) << "kind 2's quality 0";
}

TEST_F(HomeFarm, PlantingSendsAndClosesThePanelsOnlyWhenSent) {
    setField(0, 1);
    click(0);
    farm()->openPlantList(0);
    // The second entry is quality 1. The handler learns the quality from the entry it is given as
    // sender.
    cocos2d::CCNode* second = part(hf::kFirstPlantEntryTag + 1);
    farm()->btnPlantCallback(second);
    Tessarine::NetPacket_Plant plant(QMHomeSubject::c_PlantPacket);
    // Field from the click, kind from openPlantList, quality from the sender: the three choices
    // meet in this packet.
    plant.fieldIndex = 0;
    plant.cropKind = 0;
    plant.quality = 1;
    EXPECT_EQ(1, sent(plant));
    EXPECT_FALSE(Visible(farm(), hf::kPlantPanelTag));
    EXPECT_FALSE(Visible(farm(), hf::kPlantListTag));

    // Without the gold the refusal leaves the list open.
    setGold(0);
    click(0);
    farm()->openPlantList(0);
    // `second` is still good here, as reopening the list fills the existing entries.
    farm()->btnPlantCallback(second);
    EXPECT_EQ(0u, sentCount());
    EXPECT_TRUE(Visible(farm(), hf::kPlantListTag));
    // Closes the list and the panel beneath it in one go, without a sender.
    farm()->btnCloseAllCallback(nullptr);
    EXPECT_FALSE(Visible(farm(), hf::kPlantListTag));
    EXPECT_FALSE(Visible(farm(), hf::kPlantPanelTag));
}

// ---- counters ----

TEST_F(HomeFarm, StealsLeftNeverGoBelowZero) {
    // Five steals a day. These counts are unsigned, so a plain 5 - 7 would wrap round to a huge
    // number; 0 is expected.
    const unsigned int used[] = {0, 3, 5, 7};
    const char* left[] = {"5", "2", "0", "0"};
    for (size_t i = 0; i < 4; ++i) {
        home->stealCount = used[i];
        // The event makes the counter read again, as the count was written straight into the
        // subject.
        home->farmEvent(Tessarine::HFE_Steal, static_cast<int>(used[i]), 0, "");
        EXPECT_EQ(left[i], iconText(farm(), hf::kStealsTag)) << used[i] << " used";
    }
}

TEST_F(HomeFarm, PurseShowsConvertedAmountsAndFollowsTheHero) {
    setCopper(123456);
    // Set before the first farm() call, so the first look at the screen already includes it.
    hero->ModifySingleValue(Tessarine::SVC_Vitality, 77, false, false);
    // Amounts of 万 (10000) and more are shortened and cut, not rounded up: 123456 reads 12万. The
    // 1000 gold stays as it is.
    EXPECT_EQ("12万", iconText(farm(), hf::kCopperTag));
    EXPECT_EQ("1000", iconText(farm(), hf::kGoldTag));
    EXPECT_EQ("77", iconText(farm(), hf::kVitalityTag));
    EXPECT_EQ("Hero的家园", text(farm(), hf::kTitleTag));
    // The test does not change the hero's stored gold or vitality here, so 25万 and 88 have to come
    // from the amounts the events carry.
    hero->moneyEvent(Tessarine::MoneyClassify_Gold, 250000, 0);
    hero->singleValueEvent(Tessarine::SVC_Vitality, 88, 77);
    EXPECT_EQ("25万", iconText(farm(), hf::kGoldTag));
    EXPECT_EQ("88", iconText(farm(), hf::kVitalityTag));
}

// ---- pet house ----

TEST_F(HomeFarm, ThePetHouseShowsByItsState) {
    // Which parts go with each state. The count is for the time of cleaning and disappears once
    // the pet prepares its gift; the group holding the pet house is hidden only in the first row.
    struct Case {
        QMHomeSubject::ChickenState state;
        bool count;
        bool group;
        bool gift;
    };
    const Case cases[] = {
        {QMHomeSubject::Chicken_None, false, false, false},
        {QMHomeSubject::Chicken_Waiting, true, true, false},
        {QMHomeSubject::Chicken_Preparing, false, true, false},
        {QMHomeSubject::Chicken_GiftReady, false, true, true},
    };
    home->feedCount = 1;
    // The timer line is expected in three of the rows and needs a running time to show.
    setTimer(Tessarine::TPC_PetHouse, 120);
    cocos2d::CCActionManager* actions = director->getActionManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        home->chickenState = c.state;
        // The state is set directly in the subject, so the screen has to be told to look again.
        farm()->updateChickenShow();
        EXPECT_EQ(c.count, Visible(farm(), hf::kFeedCountTag));
        // The text is kept up to date even while the label is hidden.
        EXPECT_EQ("1/2", text(farm(), hf::kFeedCountTag));
        EXPECT_EQ(c.group, Visible(farm(), hf::kPetHouseTag));
        EXPECT_FALSE(Visible(farm(), hf::kPetHouseClosedTag));
        EXPECT_EQ(c.group, Visible(farm(), hf::kFeedTimerTag));
        cocos2d::CCNode* gift = part(hf::kGiftTag);
        EXPECT_EQ(c.gift, gift->isVisible());
        // Exactly one action: updating twice must not put a second shake on top of the first.
        EXPECT_EQ(c.gift ? 1u : 0u, actions->numberOfRunningActionsInTarget(gift));
        if (c.gift) {
            frame(0.0f);  // the first step of an action takes no time
            run(0.3f);
            EXPECT_NEAR(90.0f, gift->getRotation(), 5.0f);
            run(0.3f);
            EXPECT_NEAR(0.0f, gift->getRotation(), 5.0f);
        }
    }
}

TEST_F(HomeFarm, CleaningMyPetHousePlaysTheSoundAndSweeps) {
    // Cleaning is possible in the waiting state; the second half switches to preparing to have it
    // refused.
    home->chickenState = QMHomeSubject::Chicken_Waiting;
    // The sweep is attached to whatever node is passed as sender, so the test can use one of its
    // own.
    cocos2d::CCNode* button = cocos2d::CCNode::create();
    farm()->addChild(button);
    main_layer_test_support::mainLog().clear();
    farm()->btnFeedCallback(button);
    // No earlier sweep to take off: nothing is reported missing.
    EXPECT_FALSE(main_layer_test_support::mainLogged("not found"));
    // The same request as for a friend's pet house, here with the hero's own name.
    EXPECT_EQ(std::vector<Bytes>{StringFrame(QMHomeSubject::c_FeedPacket, "Hero")}, takeFrames());
    ASSERT_FALSE(app->sounds.empty());
    EXPECT_EQ(app->getConfig().FindAttribValueEx("Sound/Feed").c_str(), app->sounds.back());
    EXPECT_NE(nullptr, button->getChildByTag(hf::kCleanAnimeTag));

    // A refused cleaning takes the sweep away.
    home->chickenState = QMHomeSubject::Chicken_Preparing;
    farm()->btnFeedCallback(button);
    EXPECT_EQ("宠物正在准备礼物", test_support::TakeToast());
    // The old sweep is removed before the outcome is known, so a refused press leaves the button
    // bare.
    EXPECT_EQ(nullptr, button->getChildByTag(hf::kCleanAnimeTag));
    EXPECT_EQ(0u, sentCount());
}

struct FeedCase {
    // `cleaners` is the subject's list in the order of cleaning, and `text` is the whole record
    // with a blank line after each entry.
    const char* name;
    std::vector<const char*> cleaners;
    const char* text;
};

TEST_F(HomeFarm, TheFeedRecordNamesEveryCleanerInOrder) {
    const FeedCase cases[] = {
        {"none", {}, ""},
        {"friends and me", {"Alice", "hERO"},
         "Alice清扫了我的宠舍（1/2）\n\n我清扫了自己的宠舍（2/2）\n\n"},
    };
    for (const FeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        home->cleanedMine.clear();
        for (const char* name : c.cleaners) home->cleanedMine.push_back(name);
        // The text is checked on its own first, then as the popup shows it.
        EXPECT_EQ(c.text, std::string(Tessarine::CFeedChickenInfoPopup::FeedText(home.get()).c_str()));
        farm()->btnOpenFeedInfoCallback(nullptr);
        Tessarine::CFeedChickenInfoPopup* popup = farm()->getFeedPopup();
        ASSERT_NE(nullptr, popup);
        EXPECT_TRUE(popup->isVisible());
        Tessarine::CommonScrollLayer* scroll = dynamic_cast<Tessarine::CommonScrollLayer*>(
            Tessarine::NodeUtil::getDeepChildByTag(popup, Tessarine::CFeedChickenInfoPopup::kScrollTag));
        ASSERT_NE(nullptr, scroll);
        EXPECT_EQ(c.text, text(scroll->getContainer(), Tessarine::CFeedChickenInfoPopup::kLabelTag));
        // The popup is closed and opened again for the next row, so it must take the new text each
        // time.
        popup->btnCloseCallback(nullptr);
        EXPECT_FALSE(popup->isVisible());
    }
    // Without a home subject the record is empty and nothing is read.
    EXPECT_EQ("", std::string(Tessarine::CFeedChickenInfoPopup::FeedText(nullptr).c_str()));
}

TEST_F(HomeFarm, TheCarriedPetWalksTheYardWhileThePetHouseIsOpen) {
    // The pet keeps a bare pointer to this record, so it must outlive the pet; declaring it first
    // takes care of that.
    Tessarine::PetAttribute record;
    record.Action = "act/pet1.act";
    record.Scale = 100;
    stl::shared_ptr<Tessarine::QMPetUnit> pet = stl::shared_ptr<Tessarine::QMPetUnit>::make();
    pet->petAttribute = &record;
    hero->carriedPet = pet;
    home->chickenState = QMHomeSubject::Chicken_None;
    EXPECT_EQ(nullptr, farm()->getPetShape()) << "a closed pet house keeps the pet away";

    home->chickenState = QMHomeSubject::Chicken_Waiting;
    // Opening the pet house in the subject does not bring the pet by itself. The event makes the
    // screen look at both the carried pet and the state again.
    hero->petEvent(pet, Tessarine::PetEvent_Carry, 0, 0);
    Tessarine::ActionShape* shape = farm()->getPetShape();
    ASSERT_NE(nullptr, shape);
    ASSERT_NE(nullptr, shape->GetNode());
    // The pet has to hang under the stage node to take its place in the yard.
    EXPECT_EQ(part(hf::kPetStageTag), shape->GetNode()->getParent());
    EXPECT_EQ("待机", std::string(shape->get_ActName().c_str()));
    frame(0.0f);
    // Each sample is taken 0.1 s after a change, or 0.1 s before the first. The changes fall at 2,
    // 4, 7, 11, 13 and 16 s, and the walk then starts over, so 18.1 s is the first run of the
    // second round. The mirroring set for the run to the left stays on while the pet stands after
    // it.
    struct Step {
        float at;
        const char* action;
        bool mirrored;
    };
    // Wait 2 s, run right 2 s, stand 3 s, run left 4 s, stand 2 s, run back 3 s.
    const Step steps[] = {{1.9f, "待机", false}, {2.1f, "跑", false}, {4.1f, "待机", false},
                          {7.1f, "跑", true},   {11.1f, "待机", true}, {13.1f, "跑", false},
                          {16.1f, "待机", false}, {18.1f, "跑", false}};
    float now = 0.0f;
    for (const Step& step : steps) {
        // Steps are points in time, so the distance from the last one is run.
        run(step.at - now);
        now = step.at;
        EXPECT_EQ(step.action, std::string(shape->get_ActName().c_str())) << step.at << " s";
        EXPECT_EQ(step.mirrored, shape->IsFlip()) << step.at << " s";
    }

    // The subject is changed first and the event fired second, because the screen looks up the
    // carried pet when it is told.
    hero->carriedPet.reset();
    hero->petEvent(pet, Tessarine::PetEvent_CancelCarry, 0, 0);
    EXPECT_EQ(nullptr, farm()->getPetShape());
}

// ---- throne ----

struct ThroneCase {
    const char* name;
    const char* host;   // "MyFireLive"
    const char* guest;  // "GuestName"
    // Gatherings are timed on separate timers: one for the hero's goddess, one for the guest on
    // his throne.
    int myTimer;        // seconds on timer 11, 0 none
    int guestTimer;     // seconds on timer 12, 0 none
    const char* line;
    // The expected parts, in the order of the checks; `kick` stands for the part with the guest's
    // controls.
    bool goddess, atHome, kick, speedUp, idle, away;
};

TEST_F(HomeFarm, TheThronePartsShowByWhereTheGoddessesAre) {
    // Two things are told apart: who sits on this throne, and where the hero's goddess is.
    // "elsewhere" has an empty throne and so reads as nobody gathering. "guest" shows the idle
    // part as well, since the hero's goddess is free.
    const ThroneCase cases[] = {
        {"home", "hero", "", 90, 0, "Hero的女神", true, true, false, true, false, false},
        {"elsewhere", "Alice", "", 90, 0, "没有正在聚灵的女神", false, false, false, false, false, true},
        {"guest", "", "Bob", 0, 90, "Bob的女神", true, false, true, false, true, false},
        {"none", "", "", 0, 0, "没有正在聚灵的女神", false, false, false, false, true, false},
    };
    home->throneOpen = 1;
    home->throneLevel = 2;
    for (const ThroneCase& c : cases) {
        SCOPED_TRACE(c.name);
        home->goddessHost = c.host;
        home->throneGuest = c.guest;
        // Timers of the row before would otherwise make a gathering look as if it were still
        // running.
        timePool->timers.clear();
        if (c.myTimer) setTimer(Tessarine::TPC_CemeteryAway, c.myTimer);
        if (c.guestTimer) setTimer(Tessarine::TPC_CemeteryHome, c.guestTimer);
        farm()->updatePrayBaseData();
        EXPECT_TRUE(Visible(farm(), hf::kThroneTag));
        EXPECT_EQ("莲花王座 2级", text(farm(), hf::kThroneLevelTag));
        // Level 2 gives 20 a minute.
        EXPECT_EQ("20", iconText(farm(), hf::kExpPerMinTag));
        EXPECT_EQ(c.line, text(farm(), hf::kGoddessLineTag));
        EXPECT_EQ(c.goddess, Visible(farm(), hf::kGoddessNodeTag));
        EXPECT_EQ(c.atHome, Visible(farm(), hf::kAtHomeTag));
        EXPECT_EQ(c.kick, Visible(farm(), hf::kGuestTag));
        EXPECT_EQ(c.speedUp, Visible(farm(), hf::kSpeedUpTag));
        EXPECT_EQ(c.idle, Visible(farm(), hf::kIdleTag));
        EXPECT_EQ(c.away, Visible(farm(), hf::kAwayTag));
    }
}

TEST_F(HomeFarm, AClosedThroneShowsOnlyItsLayoutWord) {
    // Level and guest are set although the throne is closed, to show that neither gets through.
    home->throneOpen = 0;
    home->throneLevel = 2;
    home->throneGuest = "Bob";
    farm()->updatePrayBaseData();
    EXPECT_FALSE(Visible(farm(), hf::kThroneTag));
    EXPECT_FALSE(Visible(farm(), hf::kThroneLevelTag));
    EXPECT_TRUE(Visible(farm(), hf::kGoddessLineTag));
    EXPECT_EQ("聚灵功能未开放", text(farm(), hf::kGoddessLineTag));
    // A live refresh keeps the closed throne's word.
    home->throneEvent(Tessarine::HFE_GuestLeft, 0, "");
    // The event redraws the line of an open throne; on a closed one it must not replace the text
    // with the one for an empty throne.
    EXPECT_EQ("聚灵功能未开放", text(farm(), hf::kGoddessLineTag));
}

TEST_F(HomeFarm, TheThroneUpgradeShowsItsCostOrLevel) {
    home->throneOpen = 1;
    // The same pattern as the field upgrade: the highest level hides the button, a hero of too low
    // a level sees it disabled with the level he needs, otherwise the cost shows.
    struct Case {
        unsigned int level;
        int heroLevel;
        bool shown, enabled;
        const char* cost;
        const char* needed;
    };
    // Level 3 is the highest. Going on from level 1 asks for hero level 10 and costs 300.
    const Case cases[] = {{3, 30, false, false, "", ""}, {1, 5, true, false, "", "10级开放"}, {1, 30, true, true, "300", ""}};
    for (const Case& c : cases) {
        home->throneLevel = c.level;
        setLevel(c.heroLevel);
        farm()->updatePrayBaseData();
        Tessarine::CMenuTTFLabel* upgrade = dynamic_cast<Tessarine::CMenuTTFLabel*>(part(hf::kThroneUpTag));
        ASSERT_NE(nullptr, upgrade);
        EXPECT_EQ(c.shown, upgrade->isVisible()) << c.level;
        if (!c.shown) continue;
        EXPECT_EQ(c.enabled, upgrade->isEnabled());
        EXPECT_EQ(*c.cost != 0, Visible(farm(), hf::kThroneUpCostTag));
        if (*c.cost) {
            EXPECT_EQ(c.cost, iconText(farm(), hf::kThroneUpCostTag));
        }
        EXPECT_EQ(*c.needed != 0, Visible(farm(), hf::kThroneUpLevelTag));
        if (*c.needed) {
            EXPECT_EQ(c.needed, text(farm(), hf::kThroneUpLevelTag));
        }
    }
}

TEST_F(HomeFarm, MyGoddessComingHomeOffersToGatherAgain) {
    // lastHost is where the goddess has just been. If it is empty, there is nowhere to go back to
    // and no question is asked.
    struct Case {
        const char* lastHost;
        const char* question;  // "" no box
    };
    const Case cases[] = {
        {"Alice", "是否继续在Alice的家园聚灵？"},
        {"HERO", "是否继续在我的家园聚灵？"},
        {"", ""},
    };
    home->throneOpen = 1;
    addFriend("Alice");
    // Built before the events, since a screen that does not exist yet cannot hear them.
    farm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastHost);
        home->lastThrone = c.lastHost;
        home->throneEvent(Tessarine::HFE_GoddessHome, 0, "");
        // Comes in every row, whether or not a question follows.
        EXPECT_EQ("我的女神结束了聚灵仪式", test_support::TakeToast());
        if (!*c.question) {
            // Holds because answering the box in the rows before has closed it.
            EXPECT_EQ(nullptr, box());
            continue;
        }
        ASSERT_NE(nullptr, box());
        EXPECT_EQ(c.question, boxText(MessageLayer::kTagContent));
        box()->onCloseMessageBox(MessageLayer::kResultFirst);
        Tessarine::NetPacket_IntString gather(QMHomeSubject::c_CemeteryPacket);
        gather.n1 = 13;
        // The name goes out as it was stored. "HERO" is read as the player's own home for the
        // question, yet the packet keeps the capitals.
        gather.str1 = c.lastHost;
        EXPECT_EQ(1, sent(gather));
    }
}

TEST_F(HomeFarm, CemeteryEventsToastWhereTheGoddessesGather) {
    // The name is the host when the goddess goes away, and the guest's owner when one arrives.
    // "hero" turns into "my home" in any case, and an event without a host stays silent.
    struct Case {
        Tessarine::HomeFuncEvent event;
        const char* name;
        const char* toast;
    };
    const Case cases[] = {
        {Tessarine::HFE_GoddessAway, "Alice", "我的女神正在Alice的家园聚灵中"},
        {Tessarine::HFE_GoddessAway, "hero", "我的女神正在我的家园聚灵中"},
        {Tessarine::HFE_GoddessAway, "", ""},
        {Tessarine::HFE_GuestArrived, "Bob", "Bob的女神正在我的家园聚灵中"},
        {Tessarine::HFE_GuestLeft, "Bob", ""},
    };
    // The events need a built screen to raise the toasts.
    farm();
    for (const Case& c : cases) {
        home->throneEvent(c.event, 0, c.name);
        EXPECT_EQ(c.toast, test_support::TakeToast()) << c.event << " " << c.name;
    }
}

// ---- buttons without their own state ----

TEST_F(HomeFarm, ThroneButtonsGoThroughTheHomeSubject) {
    home->throneOpen = 1;
    // The hero's goddess is at Alice's, with ten minutes on the timer: a gathering under way that
    // can be looked for and ended.
    home->goddessHost = "Alice";
    setTimer(Tessarine::TPC_CemeteryAway, 600);
    farm()->btnFindGodnessCallback(nullptr);
    EXPECT_EQ(std::vector<Bytes>{NullFrame(QMHomeSubject::c_FindGoddessPacket)}, takeFrames());
    farm()->btnAwardExpCallback(nullptr);
    EXPECT_EQ(1u, sentCount());
    // No guest to send away.
    farm()->btnKickoutCallback(nullptr);
    // Refused because throneGuest was never set; the hero's own goddess being away does not count
    // as a guest.
    EXPECT_EQ("王座中没有正在聚灵的其它女神", test_support::TakeToast());
    EXPECT_EQ(0u, sentCount());
}

TEST_F(HomeFarm, MyGoddessTimerAsksTheVisitedHomeAgainWhenIGatherThere) {
    farm();
    // Taken from the main layer and not built here, so it is the same screen that the game would
    // have open for a visit.
    Tessarine::CFriendHomeLayer* visited = mainLayer->getFriendHomeLayer();
    ASSERT_NE(nullptr, visited);
    Tessarine::NetPacket_FriendFarmData data(QMHomeSubject::c_FriendFarmPacket);
    data.friendName = "Alice";
    // Makes the hero the guest of that home, in another case than his name "Hero".
    data.prayingOwnerName = "hero";
    data.throneLevel = 1;
    visited->setOwner(data);
    visited->setVisible(false);
    // Drained so that the count after the timer event covers that event alone.
    takeFrames();
    timePool->event(Tessarine::TPC_CemeteryAway, 0, 120);
    EXPECT_EQ(0u, sentCount()) << "a hidden visit is not asked";
    visited->setVisible(true);
    // Given again now that the screen is shown, the order in which a home's data is taken over.
    visited->setOwner(data);
    takeFrames();
    timePool->event(Tessarine::TPC_CemeteryAway, 0, 120);
    EXPECT_EQ(std::vector<Bytes>{StringFrame(QMHomeSubject::c_FriendFarmPacket, "Alice")}, takeFrames());
}

TEST_F(HomeFarm, HidingClaimsTheRipeNotice) {
    stl::shared_ptr<Tessarine::QMTipinfoEntry> notice = stl::shared_ptr<Tessarine::QMTipinfoEntry>::make();
    // The notice's id comes back in the claim, which ties the packet below to this notice.
    notice->id = 77;
    notice->kind = "_PlantRipe";
    hero->AddTipinfo(notice, false);
    farm()->setVisible(true);
    // Showing the screen may send packets of its own, so they are cleared before it is hidden.
    takeFrames();
    farm()->setVisible(false);
    Tessarine::NetPacket_Int64 claim(136);
    // Packet 136 claims a notice by its id.
    claim.n1 = 77;
    EXPECT_EQ(1, sent(claim));
}

TEST_F(HomeFarm, TheFriendsButtonOpensTheFriendsScreenToCleanPetHouses) {
    farm()->btnOpenFriendCallback(nullptr);
    Tessarine::SocietyLayer* friends = mainLayer->getSocietyLayer();
    ASSERT_NE(nullptr, friends);
    // The mode says what a tap on a friend is for, so the screen must be opened with the one for
    // cleaning.
    EXPECT_EQ(Tessarine::SocietyInteractive_CleanPetHouse, friends->getInteractive());
}

TEST_F(HomeFarm, TheBackKeyPopsTheScreen) {
    farm()->keyBackClicked();
    ASSERT_FALSE(hooks.pops.empty());
    // The last recorded pop is compared, so earlier ones do not matter.
    EXPECT_EQ(farm(), hooks.pops.back());
}

// ---- picture ----

class HomeFarmPicture : public HomeFarm {
protected:
    // Switches the base fixture to offscreen drawing for the pictures below.
    bool offscreen() const override { return true; }
};

TEST_F(HomeFarmPicture, TheFarmWithEveryFieldStateThePanelAndTheCropList) {
    // Level 30 meets the terms of the next field. With four fields set, number 4 is the next to
    // open and 5 stays closed, so the picture holds all the states.
    setLevel(30);
    setField(0, 3, 0, 4);
    setField(1, 2, 1, 2);
    setFieldTimer(1, 3000);
    setField(2, 2, 2, 0);
    setFieldTimer(2, 600);
    setField(3, 1);
    home->chickenState = QMHomeSubject::Chicken_GiftReady;
    home->feedCount = 1;
    home->throneOpen = 1;
    home->throneLevel = 1;
    home->goddessHost = "Hero";
    // The hero as his own host with 5400 s left puts his goddess on the throne at home.
    setTimer(Tessarine::TPC_CemeteryAway, 5400);
    Tessarine::PetAttribute record;
    record.Action = "act/pet1.act";
    stl::shared_ptr<Tessarine::QMPetUnit> pet = stl::shared_ptr<Tessarine::QMPetUnit>::make();
    pet->petAttribute = &record;
    hero->carriedPet = pet;
    farm()->setVisible(true);
    // picture() can fail fatally inside, which by itself would only leave that function; the macro
    // ends the test as well.
    ASSERT_NO_FATAL_FAILURE(picture("HomeFarm", "fields"));
    // What the pictures are for: the hero's own farm with the gift ready and
    // the throne's goddess, then the plant panel and crop list of the empty
    // field, then who cleaned the pet house.
    EXPECT_EQ("Hero的家园", text(farm(), hf::kTitleTag));
    EXPECT_TRUE(Visible(farm(), hf::kGiftTag));
    EXPECT_FALSE(Visible(farm(), hf::kFeedCountTag)) << "no cleaning count while the gift waits";
    EXPECT_EQ("莲花王座 1级", text(farm(), hf::kThroneLevelTag));
    EXPECT_EQ("Hero的女神", text(farm(), hf::kGoddessLineTag));
    EXPECT_FALSE(Visible(farm(), hf::kPlantPanelTag));
    click(3);
    // Gives the staggered pop-in of the buttons time to play before the picture is taken. The crop
    // list below waits for the same reason.
    run(0.6f);
    ASSERT_NO_FATAL_FAILURE(picture("HomeFarm", "plant_panel"));
    EXPECT_EQ(3, farm()->getSelectedField());
    EXPECT_TRUE(Visible(farm(), hf::kPlantPanelTag));
    EXPECT_FALSE(Visible(farm(), hf::kPlantListTag));
    farm()->openPlantList(0);
    run(0.6f);
    ASSERT_NO_FATAL_FAILURE(picture("HomeFarm", "crop_list"));
    EXPECT_EQ(0, farm()->getSelectedKind());
    EXPECT_TRUE(Visible(farm(), hf::kPlantListTag));
    EXPECT_TRUE(part(hf::kFirstPlantEntryTag)->isVisible());
    // Both panels must be gone before the record opens, or they would be in the last picture.
    farm()->btnCloseAllCallback(nullptr);
    // Written to the subject without an event, as the popup reads the list when it is opened.
    home->cleanedMine = {"Alice", "Hero"};
    farm()->btnOpenFeedInfoCallback(nullptr);
    ASSERT_NO_FATAL_FAILURE(picture("HomeFarm", "feed_record"));
    EXPECT_FALSE(Visible(farm(), hf::kPlantPanelTag));
    Tessarine::CFeedChickenInfoPopup* popup = farm()->getFeedPopup();
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(popup->isVisible());
    Tessarine::CommonScrollLayer* scroll = dynamic_cast<Tessarine::CommonScrollLayer*>(
        Tessarine::NodeUtil::getDeepChildByTag(popup, Tessarine::CFeedChickenInfoPopup::kScrollTag));
    ASSERT_NE(nullptr, scroll);
    EXPECT_EQ("Alice清扫了我的宠舍（1/2）\n\n我清扫了自己的宠舍（2/2）\n\n",
              text(scroll->getContainer(), Tessarine::CFeedChickenInfoPopup::kLabelTag));
}

}  // namespace home_farm_layer_test
