// The battle HUD's revive and world-boss end panels, the dialogs it hosts
// after a battle, the floating award list and the rival texts, built from the
// sample bundle's layout under a battle scene whose field is the headless
// test field; the awarded-items notice arrives through the receive dispatch.

#include "ui/screens/battle/BattleMainLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/PallwickTouchDispatcher.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/HeroBattleManager.h"
#include "battle/HeroBattleTestSupport.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScheduler.h"
#include "net/NetDispatch.h"
#include "net/packets/ArenaPackets.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/WalletPackets.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/RoleAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/battle/BattleResultLayer.h"
#include "ui/screens/battle/BattleSceneHooks.h"
#include "ui/screens/battle/TreasureBoxLayer.h"
#include "ui/screens/battle/HudHostScene.h"
#include "subject/QMSkillSubject.h"
#include "unit/HeroPacketHandlers.h"
#include "unit/ItemEffectors.h"
#include "unit/QMHeroUnit.h"

namespace battlemainlayerresults_test {

using hero_battle_test_support::HeroBattleFixture;
using hud_host_scene::HostScene;
using Tessarine::CBattleMainLayer;
using Tessarine::IconValueCtl;

// Relative to the bundle root, which SetUp points at the sample bundle before a HUD is built.
const char* const kHudLayout = "ui/config/battle/ui_config_battle_main.xml";
// The id the notice is both registered and sent under. TearDown clears the handler for this id
// again.
const unsigned short kAwardNotice = 79;

// Items 10..20 are kept in the bag; 30 is used on arrival.
std::string ItemTable() {
    // Each id has two digits, which keeps the composed Guid well formed: id 12 gives
    // 7C000012-0000-0000-0000-000000000012. An id of another length would need other padding.
    std::string text = "<Table>";
    for (int id = 10; id <= 20; ++id)
        text += "<item ID=\"" + std::to_string(id) + "\" Guid=\"7C0000" + std::to_string(id) +
                "-0000-0000-0000-0000000000" + std::to_string(id) + "\" Name=\"物" + std::to_string(id) + "\"/>";
    // Nothing in this row says that item 30 is used on arrival; SetUp gives its record the
    // effector that does.
    return text + "<item ID=\"30\" Guid=\"7C000030-0000-0000-0000-000000000030\" Name=\"经验丹\"/></Table>";
}

// Notes the countdowns' calls; with a HUD set, the first call shows the
// revive panel again without a countdown, as the world-boss panel does.
class Target : public cocos2d::CCObject {
public:
    // The count goes up before the HUD is called. For a countdown under a second this runs inside
    // the outer showReviveInfo call, so the HUD must cope with being entered again from its own
    // callback.
    void onZero() {
        ++calls;
        if (hud) hud->showReviveInfo(true, 0, nullptr, nullptr, false);
    }
    int calls = 0;
    // Null by default, in which case onZero just counts. It is borrowed from the fixture and not
    // retained.
    CBattleMainLayer* hud = nullptr;
};

// Lets a test stand in the dialogs a later build creates.
class HostingHud : public CBattleMainLayer {
public:
    // These three fill the HUD's own protected slots, so the HUD works on the bare dialog through
    // its usual code and the test keeps a plain node to look at.
    cocos2d::CCNode* giveStageResult() { return give(m_pResultLayer); }
    cocos2d::CCNode* giveArenaResult() { return give(m_pJJCResultLayer); }
    cocos2d::CCNode* giveChests() { return give(m_pTreasureBoxLayer); }

private:
    // The bare dialog, without its layout.
    template <class T>
    cocos2d::CCNode* give(T*& slot) {
        // The slot is taken by reference, so the HUD's member itself is set and its type picks the
        // class to create. create() gives an autoreleased object; addChild is what keeps it alive,
        // and the slot stays valid while the dialog is a child of the HUD.
        slot = T::create();
        addChild(slot);
        return slot;
    }
};

// Runs a HUD against a fighting hero and a swapped item table. A test calls build() first; the
// helpers then find controls by tag in the HUD it stored. The director, the scheduler and the
// global tables outlive a test, so what SetUp or a test changes in them is put back in TearDown.
class BattleHudResultsTest : public HeroBattleFixture {
protected:
    void SetUp() override {
        HeroBattleFixture::SetUp();
        // This flag is global, so its former value is kept for TearDown to restore.
        savedLoaded = Tessarine::theAtt.globalDatabaseLoaded.load();
        Tessarine::theAtt.globalDatabaseLoaded.store(true);
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, ItemTable()));
        Tessarine::ItemAttribute* autoUsed = Tessarine::theAtt.m_ItemAttribute.FindAttribute(30);
        ASSERT_NE(nullptr, autoUsed);
        // AutoUse is what sets item 30 apart from 10 to 20. The award tests rely on it: an item
        // used on arrival gets no floating icon.
        REF<Tessarine::Item_AddValue_Effector> effect;
        effect.CreateInstance();
        effect->AutoUse = true;
        autoUsed->m_pEffector = effect.get();
        heroUnit = AddFightingHero(100.0f, &Tessarine::HeroBattleManager_Normal::make);
        ASSERT_TRUE(heroUnit);
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        // Purged after the root is set, so that layouts are read from this root and not taken from
        // what an earlier test loaded.
        Tessarine::UIXMLMgr::purgeData();
        // The director is shared between tests, and the dispatcher test needs to start with none
        // installed.
        director->setNativeTouchDispatcher(nullptr);
        scene = HostScene::make(field);
        // The fixture keeps its own reference because the award notice test takes the scene off
        // its parent and pushes it on the director. Without it, leaving the parent could free the
        // scene. TearDown has the matching release.
        scene->retain();
        runningScene->addChild(scene);
        target = new Target();
    }
    void TearDown() override {
        // The notice test registers this handler. Clearing it here also covers that test when an
        // ASSERT ends it early.
        Tessarine::NetDispatch::SetGamePacketHandler(kAwardNotice, nullptr);
        target->release();
        // The scene lets go of the HUD before the HUD is removed, so it is not left with a pointer
        // to a destroyed layer.
        if (scene) scene->adopt(nullptr);
        if (hud) hud->removeFromParentAndCleanup(true);
        hud = nullptr;
        if (scene) {
            scene->removeFromParentAndCleanup(true);
            scene->release();
        }
        scene = nullptr;
        director->setNativeTouchDispatcher(nullptr);
        // The test of the boss event's end slows the shared scheduler to 0.2; a failure there must
        // not slow the tests after it.
        director->getScheduler()->setTimeScale(1.0f);
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
        // The fixture's share of the hero is dropped before the base class takes the battle down.
        heroUnit = stl::shared_ptr<Tessarine::QMHeroUnit>();
        HeroBattleFixture::TearDown();
        // The item table goes back last, so the base teardown still finds the records the hero and
        // the HUD worked with.
        items.reset();
    }

    // T may be a subclass such as HostingHud; the helpers still reach it through hud. The scene
    // owns the layer, and the result is null when the layout cannot be built, so callers assert on
    // it before going on.
    template <class T = CBattleMainLayer>
    T* build() {
        T* made = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(kHudLayout, scene);
        hud = made;
        return made;
    }
    cocos2d::CCNode* panel(int tag) const { return hud ? Tessarine::NodeUtil::getDeepChildByTag(hud, tag) : nullptr; }
    // A part inside the revive panel (or the panel given).
    cocos2d::CCNode* inside(int tag, int panelTag = CBattleMainLayer::kRevivePanelTag) const {
        // The revive panel and the boss end panel use the same tags for their countdown and
        // caption. The search therefore starts at the panel; from the HUD it would return
        // whichever of the two comes first.
        cocos2d::CCNode* p = panel(panelTag);
        return p ? Tessarine::NodeUtil::getDeepChildByTag(p, tag) : nullptr;
    }
    // This reads the node's own flag and not its parents'. A countdown can count as shown inside a
    // hidden panel, which the dispatcher test uses to see that a revive leaves the countdown as it
    // was.
    bool shown(cocos2d::CCNode* n) const { return n && n->isVisible(); }
    std::string countdownText(int panelTag) const {
        // A missing panel, a missing control, a control of another class and a missing label all
        // give "(none)", so a comparison fails with a readable text instead of a crash.
        Tessarine::TimeCountCtl* countdown =
            dynamic_cast<Tessarine::TimeCountCtl*>(inside(CBattleMainLayer::kReviveCountdownTag, panelTag));
        return countdown && countdown->timeLabel ? countdown->timeLabel->getString() : "(none)";
    }
    std::string caption(int panelTag = CBattleMainLayer::kRevivePanelTag) const {
        Tessarine::CTTFLabel* label =
            dynamic_cast<Tessarine::CTTFLabel*>(inside(CBattleMainLayer::kReviveCaptionTag, panelTag));
        return label && label->getString() ? label->getString() : "(none)";
    }
    // Depth first, the root itself included. A null root gives null, so a part missing from the
    // layout shows up as a failed ASSERT in the caller.
    static cocos2d::CCMenuItem* firstItem(cocos2d::CCNode* root) {
        if (!root) return nullptr;
        if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(root)) return item;
        cocos2d::CCArray* children = root->getChildren();
        for (unsigned i = 0; children && i < children->count(); ++i)
            if (cocos2d::CCMenuItem* item = firstItem(dynamic_cast<cocos2d::CCNode*>(children->objectAtIndex(i))))
                return item;
        return nullptr;
    }
    IconValueCtl* price() const { return dynamic_cast<IconValueCtl*>(inside(CBattleMainLayer::kRevivePriceTag)); }
    static std::string iconText(const IconValueCtl* icon) {
        return icon && icon->valueLabel && icon->valueLabel->getString() ? icon->valueLabel->getString() : "";
    }
    // The shown award icons, by index.
    std::vector<int> shownIcons() const {
        // Indices come out in rising order, so a test can compare the result directly with a
        // written list. It needs a built HUD.
        std::vector<int> out;
        for (int i = 0; i < CBattleMainLayer::kAwardIconCount; ++i)
            if (shown(hud->getAwardIcon(i))) out.push_back(i);
        return out;
    }
    // Pairs of item id and count. The list is taken by value so that tests can pass a braced list
    // while awardItem still receives a named vector.
    void award(std::vector<std::pair<unsigned int, unsigned int>> list) { hud->awardItem(list); }
    // Frames of dt seconds for about that long, after a first frame that
    // starts what was just scheduled.
    void run(float seconds, float dt = 0.05f) {
        // The zero frame lets new actions and timers start without using up time. The small margin
        // absorbs float error: run(0.15f) makes frames at t = 0, 0.05 and 0.1 and stops, where an
        // exact comparison could add a fourth.
        frame(0.0f);
        for (float t = 0; t < seconds - 1e-4f; t += dt) frame(dt);
    }
    cocos2d::SEL_CallFunc onZero() const { return callfunc_selector(Target::onZero); }

    bool savedLoaded = false;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    stl::shared_ptr<Tessarine::QMHeroUnit> heroUnit;
    HostScene* scene = nullptr;
    // Not owned: the scene holds the HUD. A test that removes the HUD itself has to set this to
    // null, since TearDown uses it.
    CBattleMainLayer* hud = nullptr;
    Target* target = nullptr;
};

// ---- the revive panel ----

TEST_F(BattleHudResultsTest, TheRevivePanelShowsWhatTheDeathAllows) {
    ASSERT_NE(nullptr, build());
    EXPECT_FALSE(shown(panel(CBattleMainLayer::kRevivePanelTag)));
    EXPECT_FALSE(shown(panel(CBattleMainLayer::kBossEndPanelTag)));
    // A zero ms means no countdown, and the plain offer appears unless auto fight is on or the
    // death is a time prison one. With a countdown the second offer appears, auto fight or not,
    // but a time prison death gets neither offer nor price.
    struct Case {
        const char* what;
        int ms;
        bool timePrison;
        bool autoFight;
        // The sign picks the currency: -300 is shown as 300 copper, 20 as 20 gold, and 0 is free
        // and shows no price.
        int reviveCost;
        bool countdown;
        bool price;
        bool countdownOffer;
        bool offer;
    };
    const Case cases[] = {
        {"0 ms", 0, false, false, 20, false, false, false, true},
        {"0 ms, auto fight", 0, false, true, 20, false, false, false, false},
        {"countdown, free", 5000, false, false, 0, true, false, true, false},
        {"countdown, copper", 5000, false, false, -300, true, true, true, false},
        {"countdown, gold", 5000, false, true, 20, true, true, true, false},
        {"time prison", 5000, true, false, 20, true, false, false, false},
        {"time prison, 0 ms", 0, true, false, 20, false, false, false, false},
    };
    // One HUD goes through the cases without a reset between them, so each call must also hide
    // what the case before it showed. The time prison case, for example, follows one that left a
    // price and an offer on screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tessarine::theAtt.reviveCost = {c.reviveCost};
        controller->OpenOrCloseAutoFight(c.autoFight);
        if (c.timePrison)
            hud->OnHeroTimePrisonDead(c.ms);
        else
            hud->OnHeroDead(c.ms);
        EXPECT_TRUE(shown(panel(CBattleMainLayer::kRevivePanelTag)));
        EXPECT_EQ(c.countdown, shown(inside(CBattleMainLayer::kReviveCountdownTag)));
        EXPECT_EQ(c.countdown, shown(inside(CBattleMainLayer::kReviveCaptionTag)));
        EXPECT_EQ(c.price, shown(price()));
        EXPECT_EQ(c.countdownOffer, shown(inside(CBattleMainLayer::kReviveCountdownOfferTag)));
        EXPECT_EQ(c.offer, shown(inside(CBattleMainLayer::kReviveOfferTag)));
        // Currency and amount are read just when the price is shown; a hidden price control may
        // still hold the values of an earlier case.
        if (c.price) {
            EXPECT_EQ(c.reviveCost < 0 ? Tessarine::ValueIconShow_Copper : Tessarine::ValueIconShow_Gold,
                      price()->valueClassify);
            EXPECT_EQ(c.reviveCost < 0 ? -c.reviveCost : c.reviveCost, price()->value);
        }
        if (c.countdown) {
            EXPECT_EQ("5秒", countdownText(CBattleMainLayer::kRevivePanelTag));
        }
        EXPECT_FALSE(hud->isTouchBegan());
    }
    hud->reset();
    EXPECT_FALSE(shown(panel(CBattleMainLayer::kRevivePanelTag)));
}

TEST_F(BattleHudResultsTest, BothReviveButtonsAskForTheRevival) {
    ASSERT_NE(nullptr, build());
    // The price is 0 and the hero has no life left, so the click comes down to the request itself,
    // with no money involved.
    Tessarine::theAtt.reviveCost = {0};
    heroUnit->life = 0;
    // The two durations bring up the two different offers: 0 the plain one, 5000 the one beside
    // the countdown. The button is looked up inside its own offer, so the wrong one cannot be
    // pressed.
    for (int ms : {0, 5000}) {
        SCOPED_TRACE(ms);
        hud->OnHeroDead(ms);
        cocos2d::CCMenuItem* button = firstItem(
            inside(ms ? CBattleMainLayer::kReviveCountdownOfferTag : CBattleMainLayer::kReviveOfferTag));
        ASSERT_NE(nullptr, button);
        // Drops what was sent before the click, so the one revive frame counted below comes from
        // this button.
        TakeFrames();
        button->activate();
        EXPECT_EQ(1, CountFrames(NullFrame(Tessarine::HeroBattleManager::kRevivePacketId)));
    }
}

TEST_F(BattleHudResultsTest, ThePriceOfTheLowestIntStaysPositive) {
    ASSERT_NE(nullptr, build());
    // A negative price is negated for display, and -INT_MIN does not fit in an int. The HUD has to
    // show INT_MAX, 2147483647, instead of overflowing back to a negative number.
    Tessarine::theAtt.reviveCost = {INT_MIN};
    hud->OnHeroDead(5000);
    ASSERT_TRUE(shown(price()));
    EXPECT_EQ(Tessarine::ValueIconShow_Copper, price()->valueClassify);
    EXPECT_EQ(INT_MAX, price()->value);
}

TEST_F(BattleHudResultsTest, TheCountdownCallsItsTargetAtZero) {
    ASSERT_NE(nullptr, build());
    // 3900 ms counts as three whole seconds; the 900 ms left over neither round the text up to 4
    // nor delay the end. After the zero frame, two one-second frames leave 1 and the third calls
    // the target.
    hud->showReviveInfo(true, 3900, target, onZero(), false);
    EXPECT_EQ("3秒", countdownText(CBattleMainLayer::kRevivePanelTag)) << "whole seconds, cut";
    frame(0.0f);
    frame(1.0f);
    frame(1.0f);
    EXPECT_EQ(0, target->calls);
    EXPECT_EQ("1秒", countdownText(CBattleMainLayer::kRevivePanelTag));
    frame(1.0f);
    EXPECT_EQ(1, target->calls);
    frame(1.0f);
    EXPECT_EQ(1, target->calls) << "once";
}

// Under a second there is nothing to count: the target is called at once,
// and what it shows stays.
TEST_F(BattleHudResultsTest, ACountdownUnderASecondEndsAtOnce) {
    ASSERT_NE(nullptr, build());
    // With the HUD set, the callback opens the panel again while the outer call is still running.
    // The outer call must not go on to overwrite it: the plain offer has to stay and the countdown
    // parts stay hidden.
    target->hud = hud;
    hud->showReviveInfo(true, 500, target, onZero(), false);
    EXPECT_EQ(1, target->calls);
    EXPECT_TRUE(shown(panel(CBattleMainLayer::kRevivePanelTag)));
    EXPECT_FALSE(shown(inside(CBattleMainLayer::kReviveCountdownTag)));
    EXPECT_FALSE(shown(inside(CBattleMainLayer::kReviveCaptionTag)));
    EXPECT_TRUE(shown(inside(CBattleMainLayer::kReviveOfferTag)));
    run(2.0f);
    EXPECT_EQ(1, target->calls);
}

TEST_F(BattleHudResultsTest, TheCustomDispatcherComesWithThePanelAndGoesOnRevive) {
    ASSERT_NE(nullptr, build());
    ASSERT_EQ(nullptr, director->getNativeTouchDispatcher());
    hud->OnHeroDead(5000);
    cocos2d::rnNativeTouchDispatcher* installed = director->getNativeTouchDispatcher();
    // The installed object is checked by its class, and its address is kept to show that a second
    // death does not replace it.
    EXPECT_NE(nullptr, dynamic_cast<cocos2d::PallwickTouchDispatcher*>(installed));
    hud->OnHeroDead(5000);
    EXPECT_EQ(installed, director->getNativeTouchDispatcher()) << "one is kept";
    hud->OnRevie();
    EXPECT_EQ(nullptr, director->getNativeTouchDispatcher());
    EXPECT_FALSE(shown(panel(CBattleMainLayer::kRevivePanelTag)));
    EXPECT_TRUE(shown(inside(CBattleMainLayer::kReviveCountdownTag))) << "the countdown is not reset";
    // A second revive finds no dispatcher to remove and must leave the director with none.
    hud->OnRevie();
    EXPECT_EQ(nullptr, director->getNativeTouchDispatcher());
    // The dispatcher follows the panel and not the countdown: showing the panel with 0 ms installs
    // it, and hiding the panel removes it.
    hud->showReviveInfo(true, 0, nullptr, nullptr, false);
    EXPECT_NE(nullptr, director->getNativeTouchDispatcher());
    hud->showReviveInfo(false, 0, nullptr, nullptr, false);
    EXPECT_EQ(nullptr, director->getNativeTouchDispatcher());
}

TEST_F(BattleHudResultsTest, OnlyTheWorldBossNamesTheAutomaticRevive) {
    ASSERT_NE(nullptr, build());
    const std::string before = caption();
    // The layout's own caption must differ from the automatic text, or the checks below would pass
    // without any change.
    ASSERT_NE("后自动复活", before);
    // Kind 8 goes before kind 2, because once kind 2 has set the caption an unchanged text would
    // prove nothing about 8.
    hud->initDataByBattleClassify(8);
    EXPECT_EQ(before, caption());
    hud->initDataByBattleClassify(2);
    EXPECT_EQ("后自动复活", caption());
    EXPECT_NE("后自动复活", caption(CBattleMainLayer::kBossEndPanelTag));
}

// ---- the world-boss end panel ----

TEST_F(BattleHudResultsTest, TheBossEndPanelCountsDownToItsTarget) {
    ASSERT_NE(nullptr, build());
    hud->showBossEndInfo(true, 2000, target, onZero());
    EXPECT_TRUE(shown(panel(CBattleMainLayer::kBossEndPanelTag)));
    EXPECT_TRUE(shown(inside(CBattleMainLayer::kReviveCountdownTag, CBattleMainLayer::kBossEndPanelTag)));
    EXPECT_TRUE(shown(inside(CBattleMainLayer::kReviveCaptionTag, CBattleMainLayer::kBossEndPanelTag)));
    EXPECT_EQ("2秒", countdownText(CBattleMainLayer::kBossEndPanelTag));
    // Both panels hold controls under the same tags, so a lookup over the whole HUD would change
    // the revive panel here by mistake.
    EXPECT_FALSE(shown(panel(CBattleMainLayer::kRevivePanelTag))) << "its own parts";
    EXPECT_FALSE(shown(inside(CBattleMainLayer::kReviveCountdownTag)));
    frame(0.0f);
    frame(1.0f);
    EXPECT_EQ(0, target->calls);
    frame(1.0f);
    EXPECT_EQ(1, target->calls);

    // Zero ms with no target is a valid call: the panel stays up and its countdown and caption go
    // away.
    hud->showBossEndInfo(true, 0, nullptr, nullptr);
    EXPECT_TRUE(shown(panel(CBattleMainLayer::kBossEndPanelTag)));
    EXPECT_FALSE(shown(inside(CBattleMainLayer::kReviveCountdownTag, CBattleMainLayer::kBossEndPanelTag)));
    EXPECT_FALSE(shown(inside(CBattleMainLayer::kReviveCaptionTag, CBattleMainLayer::kBossEndPanelTag)));
    // Opened once more with a running countdown, so that reset has something to hide.
    hud->showBossEndInfo(true, 3000, nullptr, nullptr);
    hud->reset();
    EXPECT_FALSE(shown(panel(CBattleMainLayer::kBossEndPanelTag)));
}

TEST_F(BattleHudResultsTest, TheEndOfTheEventLeavesAsTheLeaveButtonDoes) {
    ASSERT_NE(nullptr, build());
    // Only n1 is set; the other two numbers of the expected log keep the packet's defaults.
    Tessarine::NetPacket_IntIntInt log(240);
    log.n1 = 6;
    // Slowed on purpose, so that the 1.0 checked at the end shows leaving has restored the speed.
    // The frames are dropped after this setup, and what is counted comes from the leave call.
    director->getScheduler()->setTimeScale(0.2f);
    field->set_DoorOpenOrClose(false, true);
    TakeFrames();
    hud->OnLeaveBossEnd();
    EXPECT_EQ(1, CountFrames(test_support::PacketFrame(log)));
    EXPECT_EQ(1, CountFrames(NullFrame(262)));
    EXPECT_FLOAT_EQ(1.0f, director->getScheduler()->getTimeScale());
}

// ---- the hosted dialogs ----

TEST_F(BattleHudResultsTest, WithoutItsDialogsTheResultIsStillCountedAndNoAnimationPlays) {
    ASSERT_NE(nullptr, build());
    EXPECT_EQ(nullptr, hud->getResultLayer());
    // The null id asks for no animation and the other id names one that cannot play. Both must
    // still raise the count of shown results, by one each, although there is no dialog to show.
    hud->showResultLayer(_GUID());
    EXPECT_EQ(1, hud->getShownResult());
    hud->showResultLayer(_String2Guid("4E000001-0000-0000-0000-000000000001"));
    EXPECT_EQ(2, hud->getShownResult());
    for (int mode : {0, 1, 2}) EXPECT_FALSE(hud->PlayMissionAnimate(_GUID(), mode)) << mode;
    // An animation that does not start must not leave a touch dispatcher behind.
    EXPECT_EQ(nullptr, director->getNativeTouchDispatcher());
    Tessarine::NetPacket_BattleCompleteResult stage(284);
    Tessarine::NetPacket_JJCBattleCompleteResult arena(287);
    Tessarine::NetPacket_ResultAward chests(288);
    // These calls are made without any dialog having been put in place beforehand; they must get
    // through on their own.
    hud->setResultLayer(stage);
    hud->setJJCResultLayer(arena);
    hud->setTreasureBoxLayer();
    hud->showTreasureBoxLayer();
    hud->setCustomCoin(5, 6);
    hud->showResultAward(chests);
    // Made on first use from the bundle's layouts.
    EXPECT_NE(nullptr, hud->getJJCResultLayer());
    EXPECT_NE(nullptr, hud->getTreasureBoxLayer());
}

TEST_F(BattleHudResultsTest, TheNullAnimationShowsEveryResultThereIs) {
    HostingHud* host = build<HostingHud>();
    ASSERT_NE(nullptr, host);
    cocos2d::CCNode* arena = host->giveArenaResult();
    // Made visible first, so that the hiding done by setJJCResultLayer can be seen. The stage
    // dialog below gets the same treatment.
    arena->setVisible(true);
    Tessarine::NetPacket_JJCBattleCompleteResult packet(287);
    host->setJJCResultLayer(packet);
    EXPECT_FALSE(arena->isVisible()) << "hidden until shown";
    host->showResultLayer(_GUID());
    EXPECT_TRUE(arena->isVisible());

    cocos2d::CCNode* stage = host->giveStageResult();
    stage->setVisible(true);
    Tessarine::NetPacket_BattleCompleteResult win(284);
    host->setResultLayer(win);
    EXPECT_FALSE(stage->isVisible());
    // Hidden again to tell the two paths apart: the null id would show both dialogs, while a
    // failed animation must bring up the stage result and leave the arena one hidden.
    arena->setVisible(false);
    // An animation that cannot play gives way to the stage result alone.
    host->showResultLayer(_String2Guid("4E000001-0000-0000-0000-000000000001"));
    EXPECT_TRUE(stage->isVisible());
    EXPECT_FALSE(arena->isVisible());
    stage->setVisible(false);
    host->showResultLayer(_GUID());
    EXPECT_TRUE(stage->isVisible());
    EXPECT_TRUE(arena->isVisible());
}

TEST_F(BattleHudResultsTest, TheChestDialogGrowsInAfterATenthOfASecond) {
    HostingHud* host = build<HostingHud>();
    ASSERT_NE(nullptr, host);
    cocos2d::CCNode* chests = host->giveChests();
    chests->setVisible(true);
    host->setTreasureBoxLayer();
    EXPECT_FALSE(chests->isVisible());
    host->showTreasureBoxLayer();
    EXPECT_TRUE(chests->isVisible());
    EXPECT_FLOAT_EQ(0.8f, chests->getScale());
    // 0.05 s is still inside the delay of 0.1 s, so the scale has not moved from 0.8. The next run
    // brings the total to 0.45 s, by which time the dialog has reached full size.
    run(0.05f);
    EXPECT_FLOAT_EQ(0.8f, chests->getScale());
    run(0.4f);
    EXPECT_FLOAT_EQ(1.0f, chests->getScale());
}

// The dialogs the HUD hosts after a battle are drawn over every control of
// the HUD, the potion key its price raises included; only the floating
// awards and the cut-scene lie above them.
TEST_F(BattleHudResultsTest, TheHostedDialogsLieOverEveryControl) {
    heroUnit->skillSubject = stl::shared_ptr<Tessarine::QMSkillSubject>::make();
    ASSERT_TRUE(heroUnit->skillSubject->Initialize(heroUnit.get(), 9, nullptr));
    ASSERT_NE(nullptr, build());
    // The potion key has to be on screen, since it is the control whose raised z-order could put
    // it above a dialog.
    hud->updateHpRegain(true);
    ASSERT_TRUE(shown(panel(CBattleMainLayer::kPotionKeyTag)));
    Tessarine::NetPacket_BattleCompleteResult win(284);
    hud->setResultLayer(win);
    Tessarine::NetPacket_JJCBattleCompleteResult arena(288);
    hud->setJJCResultLayer(arena);
    hud->setTreasureBoxLayer();
    const std::vector<cocos2d::CCNode*> dialogs = {hud->getResultLayer(), hud->getJJCResultLayer(),
                                                   hud->getTreasureBoxLayer()};
    for (cocos2d::CCNode* dialog : dialogs) ASSERT_NE(nullptr, dialog);
    cocos2d::CCArray* children = hud->getChildren();
    for (unsigned i = 0; children && i < children->count(); ++i) {
        cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(children->objectAtIndex(i));
        // Award icons are recognised by their tags, a half-open range of kAwardIconCount starting
        // at kFirstAwardIconTag. They are left out because they belong above the dialogs, and the
        // dialogs are not compared with one another.
        const bool floating = child->getTag() >= CBattleMainLayer::kFirstAwardIconTag &&
                              child->getTag() < CBattleMainLayer::kFirstAwardIconTag + CBattleMainLayer::kAwardIconCount;
        if (floating || std::find(dialogs.begin(), dialogs.end(), child) != dialogs.end()) continue;
        // Siblings draw by z-order, then by arrival.
        for (cocos2d::CCNode* dialog : dialogs)
            EXPECT_TRUE(child->getZOrder() < dialog->getZOrder() ||
                        (child->getZOrder() == dialog->getZOrder() &&
                         child->getOrderOfArrival() < dialog->getOrderOfArrival()))
                << "control " << child->getTag() << " at z " << child->getZOrder();
    }
}

// The stage result stops the stick, and outside the first tutorial battle
// the skill keys' animations.
TEST_F(BattleHudResultsTest, TheStageResultStopsTheStickAndTheKeysOutsideTheTutorial) {
    ASSERT_NE(nullptr, build());
    cocos2d::CCNode* key = panel(CBattleMainLayer::kFirstSkillKeyTag);
    ASSERT_NE(nullptr, key);
    Tessarine::NetPacket_BattleCompleteResult win(284);
    // Step 0 is the first tutorial battle, where the key animations go on; kNoTutorial stands for
    // an ordinary battle.
    for (int step : {0, CBattleMainLayer::kNoTutorial}) {
        SCOPED_TRACE(step);
        hud->setNewbieStep(step);
        cocos2d::CCNode* area = panel(CBattleMainLayer::kTouchAreaTag);
        ASSERT_NE(nullptr, area);
        const cocos2d::CCSize& size = area->getContentSize();
        // The touch handler is given world coordinates, so the centre of the touch area is
        // converted first. The ASSERT below makes sure the stick really was held, or the later
        // check would pass for nothing.
        hud->rnOnNativeTouchEvent(area->convertToWorldSpace(cocos2d::CCPoint(size.width / 2, size.height / 2)),
                                  cocos2d::kCCTouchEventPress, nullptr);
        ASSERT_TRUE(hud->isTouchBegan());
        // Clearing the key first makes the count exact. The endless blink is then its one action:
        // 1 afterwards means it was left alone, 0 that it was stopped.
        key->stopAllActions();
        key->runAction(cocos2d::CCRepeatForever::create(cocos2d::CCBlink::create(1.0f, 1)));
        hud->setResultLayer(win);
        EXPECT_FALSE(hud->isTouchBegan());
        EXPECT_EQ(step == 0 ? 1u : 0u, key->numberOfRunningActions());
    }
}

// ---- the floating award list ----

TEST_F(BattleHudResultsTest, TenHiddenAwardIconsAreBuilt) {
    ASSERT_NE(nullptr, build());
    for (int i = 0; i < CBattleMainLayer::kAwardIconCount; ++i) {
        SCOPED_TRACE(i);
        IconValueCtl* icon = hud->getAwardIcon(i);
        ASSERT_NE(nullptr, icon);
        EXPECT_EQ(hud, icon->getParent());
        // Tag and z-order both rise with the index, so a later icon is drawn over an earlier one.
        EXPECT_EQ(100 + i, icon->getTag());
        EXPECT_EQ(100 + i, icon->getZOrder());
        EXPECT_FALSE(icon->isVisible());
        EXPECT_FLOAT_EQ(0.5f, icon->getAnchorPoint().x);
        EXPECT_FLOAT_EQ(0.5f, icon->getAnchorPoint().y);
    }
    // The index one past the last icon gives null and does not read beyond the list.
    EXPECT_EQ(nullptr, hud->getAwardIcon(CBattleMainLayer::kAwardIconCount));
}

TEST_F(BattleHudResultsTest, AwardsTakeTheFirstHiddenIconsAndStackDownFromSevenTenths) {
    ASSERT_NE(nullptr, build());
    // Item 30 is used on arrival and 99 has no record. Neither takes up an icon, so item 11, third
    // in the list, lands on icon 1.
    award({{10, 2}, {30, 1}, {11, 3}, {99, 1}});
    EXPECT_EQ((std::vector<int>{0, 1}), shownIcons()) << "none for the used item or an unknown one";
    EXPECT_EQ("获得 物10*2", iconText(hud->getAwardIcon(0)));
    EXPECT_EQ("获得 物11*3", iconText(hud->getAwardIcon(1)));
    EXPECT_EQ(Tessarine::theAtt.m_ItemAttribute.FindAttribute(10), hud->getAwardIcon(0)->itemAttribute);
    // The first two icons are still visible, so this award goes to icon 2 and does not disturb
    // them.
    award({{12, 1}});
    EXPECT_EQ((std::vector<int>{0, 1, 2}), shownIcons());
    const cocos2d::CCSize size = hud->getContentSize();
    run(0.15f);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const cocos2d::CCPoint& at = hud->getAwardIcon(i)->getPosition();
        EXPECT_FLOAT_EQ(size.width * 0.5f, at.x);
        // The place depends on the icon's index and not on its position in the award: for height
        // h, icons 0, 1 and 2 sit at 0.7h, 0.7h - 40 and 0.7h - 80, also when the third came with
        // a later call.
        EXPECT_NEAR(size.height * 0.7f - 40.0f * i, at.y, 0.01f);
    }
    // This brings the time to about 2.35 s, past the 1.9 s a float lasts, so the icons are hidden
    // again and icon 0 rests at the end of its rise.
    run(2.2f);
    EXPECT_TRUE(shownIcons().empty());
    EXPECT_FLOAT_EQ(size.height * 0.7f + 100.0f, hud->getAwardIcon(0)->getPositionY()) << "risen by 100";
    award({{30, 4}});
    EXPECT_TRUE(shownIcons().empty());
}

TEST_F(BattleHudResultsTest, TheEleventhAwardReusesTheFirstIcon) {
    ASSERT_NE(nullptr, build());
    std::vector<std::pair<unsigned int, unsigned int>> ten;
    // Ids 10 to 19 fill the ten icons and leave none hidden, which makes item 20 the eleventh.
    for (unsigned int id = 10; id < 20; ++id) ten.push_back(std::make_pair(id, 1u));
    award(ten);
    EXPECT_EQ(10u, shownIcons().size());
    run(1.0f);
    award({{20, 7}});
    EXPECT_EQ("获得 物20*7", iconText(hud->getAwardIcon(0)));
    EXPECT_EQ("获得 物11*1", iconText(hud->getAwardIcon(1)));
    // The first float would have hidden it 1.9 s after it began.
    run(1.2f);
    EXPECT_TRUE(shown(hud->getAwardIcon(0)));
    // The reused icon began again at 1.0 s and so ends at 2.9 s. It is still shown at 2.2 s and
    // gone at 3.0 s.
    run(0.8f);
    EXPECT_FALSE(shown(hud->getAwardIcon(0)));
}

// ---- the rival texts ----

TEST_F(BattleHudResultsTest, RivalTextsComeFromTheirRecordsAndStayWithoutOne) {
    // Records 2 and 3 share profession 2, so a lookup that took the last match would return the
    // wrong name. Both swaps are local and end with the test.
    table_test_support::StoreTableSwap<Tessarine::HeroAttribute> heroes(
        Tessarine::AttributeContent::TableOf<Tessarine::HeroAttribute>(),
        "<Table><item ID=\"1\" Guid=\"3A000001-0000-0000-0000-000000000001\" Name=\"力煞\" Profession=\"1\" "
        "HeadIcon2=\"icon/head/1.png\"/><item ID=\"2\" Guid=\"3A000002-0000-0000-0000-000000000002\" Name=\"灵狐\" "
        "Profession=\"2\" HeadIcon2=\"icon/head/2.png\"/><item ID=\"3\" Guid=\"3A000003-0000-0000-0000-000000000003\" "
        "Name=\"灵狐二\" Profession=\"2\" HeadIcon2=\"icon/head/3.png\"/></Table>");
    table_test_support::StoreTableSwap<Tessarine::BattleNpcAttribute> npcs(
        Tessarine::AttributeContent::TableOf<Tessarine::BattleNpcAttribute>(),
        "<Table><item ID=\"7\" Guid=\"70000007-0000-0000-0000-000000000007\" Name=\"木桩\" "
        "HeadIcon2=\"icon/head/npc7.png\"/></Table>");
    ASSERT_NE(nullptr, build());
    Tessarine::NetPacket_EnterJJC_HeroRival arena(265);
    Tessarine::NetPacket_EnterPK_HeroRival duel(266);
    Tessarine::NetPacket_EnterJJC_NpcRival npc(264);

    // The two player rivals are looked up by profession, the npc rival by its record id.
    arena.rivalProfession = 2;
    hud->setRivalInfo(arena);
    EXPECT_STREQ("灵狐", hud->getRivalName().c_str()) << "the first record of the profession";
    EXPECT_STREQ("icon/head/2.png", hud->getRivalHead().c_str());
    duel.rivalProfession = 1;
    hud->setRivalInfo(duel);
    EXPECT_STREQ("力煞", hud->getRivalName().c_str());
    EXPECT_STREQ("icon/head/1.png", hud->getRivalHead().c_str());
    npc.rivalRecordId = 7;
    hud->setRivalInfo(npc);
    EXPECT_STREQ("木桩", hud->getRivalName().c_str());
    EXPECT_STREQ("icon/head/npc7.png", hud->getRivalHead().c_str());

    // None of these has a record. The npc's texts were set last, so they must survive the three
    // calls unchanged, neither emptied nor replaced.
    arena.rivalProfession = 9;
    duel.rivalProfession = 9;
    npc.rivalRecordId = 99;
    hud->setRivalInfo(arena);
    hud->setRivalInfo(duel);
    hud->setRivalInfo(npc);
    EXPECT_STREQ("木桩", hud->getRivalName().c_str());
    EXPECT_STREQ("icon/head/npc7.png", hud->getRivalHead().c_str());
}

// ---- the awarded-items notice ----

TEST_F(BattleHudResultsTest, TheAwardNoticeReachesTheHudOfTheRunningBattleScene) {
    // ReadThen turns the received bytes into the packet and hands it to the handler, so the test
    // covers reading the notice as well as showing it.
    Tessarine::NetDispatch::SetGamePacketHandler(
        kAwardNotice, &Tessarine::NetDispatch::ReadThen<Tessarine::NetPacket_AwardItemsShowTip,
                                                        &Tessarine::ProcessPacket_AwardItemsShowTip>);
    Tessarine::AppDelegate::setSceneHooks(&Tessarine::BattleSceneHooks::shared());
    ASSERT_NE(nullptr, build());
    // The notice does not carry the HUD. It is found through the app's battle scene, so the scene
    // must know its HUD and the app must know the scene.
    scene->adopt(hud);
    app->setBattleScene(scene);
    struct Case {
        int where;
        bool running;
        bool shown;
    };
    // Kinds 3 and 0 reach the HUD, the other kinds sent here do not. The last case repeats kind 3
    // with the scene not running, which shows that the kind alone is not enough.
    const Case cases[] = {{3, true, true}, {0, true, true},  {1, true, false}, {2, true, false},
                          {4, true, false}, {5, true, false}, {3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.where << (c.running ? ", running" : ""));
        if (c.running) {
            // The scene cannot stay a child of the running scene and also run itself. It is
            // detached without cleanup, so its actions and timers survive, and the pushed scene
            // takes over with the next frame.
            scene->removeFromParentAndCleanup(false);
            director->pushScene(scene);
            frame(0.0f);
            ASSERT_EQ(scene, director->getRunningScene());
        }
        Tessarine::NetPacket_AwardItemsShowTip notice(kAwardNotice);
        notice.showWhere = c.where;
        Tessarine::AwardItemNetDefine item;
        item.itemId = 12;
        item.count = 4;
        notice.items.push_back(item);
        test_support::ReceiveGamePacket(*app, notice);
        EXPECT_EQ(c.shown, shown(hud->getAwardIcon(0)));
        if (c.shown) {
            EXPECT_EQ("获得 物12*4", iconText(hud->getAwardIcon(0)));
        }
        // The float is stopped before the icon is hidden, so the next case starts from a hidden,
        // idle icon and a notice that shows nothing is not mistaken for one that does.
        hud->getAwardIcon(0)->stopAllActions();
        hud->getAwardIcon(0)->setVisible(false);
        if (c.running) {
            // The pop also takes effect with the next frame. After it the scene returns to its
            // usual parent, where the next case and TearDown expect it.
            director->popScene();
            frame(0.0f);
            runningScene->addChild(scene);
        }
    }
    // The app must not keep a pointer to a scene that TearDown is about to release.
    app->setBattleScene(nullptr);
}

}  // namespace battlemainlayerresults_test
