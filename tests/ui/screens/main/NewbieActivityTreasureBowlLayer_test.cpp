// The treasure bowl built from the sample bundle: its labels by try, the
// start button and its request, the gold display, the winners ticker (kept
// to 20 texts), the coin animation to its end (also with parts missing), the
// router's cached dialog and a picture of it.

#include "ui/screens/main/NewbieActivityTreasureBowlLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainLayerTestSupport.h"
#include "app/AppDelegate.h"
#include "base/XString.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "engine/RenderTestSupport.h"
#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"
#include "net/TcpClient.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/QMHeroUnit.h"

namespace treasurebowl_test {

using main_layer_test_support::MainLayerFixture;
using main_layer_test_support::mainLogged;
using Tessarine::CMainGameLayer;
using Tessarine::NewbieActivityTreasureBowlLayer;
using Tessarine::NodeUtil::getDeepChildByTag;
using Bowl = NewbieActivityTreasureBowlLayer;

// Each dialog is built through the XML layout manager on a hero whose gold, end time and try table
// are fixed here. The tests drive it by its own calls, by the hero's money event and by frames
// that let its timers run, then read back labels found by tag and packets taken from the client.
// The try table is global, so the fixture saves and restores it. hero->newbieCharge is the index
// into these costs and has to be set before the build or call that shows it: 2 gives 30, while 5
// and above lie past the table and give 0.
const int kCosts[] = {10, 20, 30, 40, 50};

// Spells out the whole ticker sentence, so comparing with it also pins the wording and the places
// of the name and the amount.
std::string Winner(const std::string& name, int amount) {
    return name + " 洪福齐天，在聚宝活动中获得 " + std::to_string(amount) + " 元宝";
}

class TreasureBowlTest : public MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        // The copy has to come before the clear: the reference below names the global table
        // itself, so a later copy would save the five test rows instead.
        savedTries = Tessarine::theAtt.newbieReturnCharges;
        std::vector<Tessarine::NewbieReturnChargeAtt>& tries = Tessarine::theAtt.newbieReturnCharges;
        tries.clear();
        for (int cost : kCosts) {
            Tessarine::NewbieReturnChargeAtt row;
            row.value1 = cost;
            tries.push_back(row);
        }
        // 1000 covers even the dearest try, 50, so a start is refused for lack of gold only where
        // a test lowers this.
        hero->currencies[Tessarine::MoneyClassify_Gold] = 1000;
        hero->newbieEndTime = 3600;
        // A fatal failure inside a helper only leaves that helper; the wrapper also stops the
        // set-up.
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    }

    void TearDown() override {
        // The dialog goes first, while the hero it listens to and the fixture are still there. A
        // test that removes it earlier clears the pointer, so it is not removed twice.
        if (bowl) bowl->removeFromParentAndCleanup(true);
        bowl = nullptr;
        Tessarine::theAtt.newbieReturnCharges = savedTries;
        MainLayerFixture::TearDown();
    }

    // Stores the result in the member, null when the build fails, and does not remove an earlier
    // dialog. A test that builds again must first remove the old one, because TearDown knows only
    // the last.
    Bowl* build(const std::string& path = Bowl::kLayoutPath, cocos2d::CCNode* parent = nullptr) {
        bowl = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Bowl>(path.c_str(),
                                                                                    parent ? parent : scene);
        return bowl;
    }
    // A missing node and a node of another type both end as a null cast and give the marker text,
    // so a wrong tag shows up as a plain mismatch instead of a crash.
    std::string text(int tag) const {
        Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(getDeepChildByTag(bowl, tag));
        return label ? label->getString() : "<none>";
    }
    Tessarine::IconValueCtl* value(int tag) const {
        return dynamic_cast<Tessarine::IconValueCtl*>(getDeepChildByTag(bowl, tag));
    }
    std::string valueText(int tag) const {
        Tessarine::IconValueCtl* icon = value(tag);
        return icon && icon->valueLabel ? icon->valueLabel->getString() : "<none>";
    }
    // A missing button reads the same as a disabled one.
    bool startEnabled() const {
        cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(getDeepChildByTag(bowl, Bowl::kTagStartButton));
        return button && button->isEnabled();
    }
    // The number in the name equals the amount, so each text tells its place in the order:
    // winners(1, 20) adds just w20 with 20.
    void winners(int count, int from = 0) {
        for (int i = from; i < from + count; ++i) bowl->InsertNewRecord(("w" + std::to_string(i)).c_str(), i);
    }

    Bowl* bowl = nullptr;
    std::vector<Tessarine::NewbieReturnChargeAtt> savedTries;
};

// ---- building and labels ----

TEST_F(TreasureBowlTest, LabelsFollowTheTryIndex) {
    struct Case {
        unsigned int tries;
        const char* cost;
        const char* left;
        bool startOn;
    };
    // The tries left are 5 minus the index: 2 leaves 3 and shows the third cost, 30. Index 5 is
    // the first past the table. Index 9 checks that the count stops at 0, where an unsigned 5 - 9
    // would wrap to a huge number.
    const Case cases[] = {
        {0, "此次聚宝需要花费 10 元宝", "聚宝剩余: 5次", true},
        {2, "此次聚宝需要花费 30 元宝", "聚宝剩余: 3次", true},
        {4, "此次聚宝需要花费 50 元宝", "聚宝剩余: 1次", true},
        {5, "此次聚宝需要花费 0 元宝", "聚宝剩余: 0次", false},
        {9, "此次聚宝需要花费 0 元宝", "聚宝剩余: 0次", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tries);
        hero->newbieCharge = c.tries;
        ASSERT_NE(nullptr, build()) << "the sample layout builds";
        EXPECT_EQ(text(Bowl::kTagCostLabel), c.cost);
        EXPECT_EQ(text(Bowl::kTagTriesLabel), c.left);
        EXPECT_EQ(startEnabled(), c.startOn);
        // Each case needs a dialog built from its own index, and the next build overwrites the
        // pointer.
        bowl->removeFromParentAndCleanup(true);
        bowl = nullptr;
    }
}

TEST_F(TreasureBowlTest, BuildShowsGoldAsksForTheStateAndLogsNothingMissing) {
    ASSERT_NE(nullptr, build());
    EXPECT_EQ(valueText(Bowl::kTagGold), "1000");
    // The state request 333 has no fields.
    const std::vector<std::vector<unsigned char>> frames = takeFrames();
    // Capturing began in SetUp, so the request sent while building is caught, and exactly one
    // frame means that nothing else went out with it.
    ASSERT_EQ(frames.size(), 1u);
    Tessarine::NetPacket_Null query(333);
    EXPECT_EQ(frames[0], test_support::PacketFrame(query));
    EXPECT_FALSE(mainLogged("cannot find node by tag"));
    EXPECT_TRUE(bowl->getRecords().empty());
}

TEST_F(TreasureBowlTest, NoHeroNoDialog) {
    // The hero is taken away before the build, since the check sits in the dialog's own
    // initialisation. The member stays null, so TearDown has nothing to remove.
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ(nullptr, build());
    EXPECT_TRUE(mainLogged("NewbieActivityTreasureBowlLayer::initAfterCreate() failed: LeadPlayer is null"));
}

// ---- the start button ----

TEST_F(TreasureBowlTest, StartSendsTheCurrentTryOrStaysOnWhenRefused) {
    hero->newbieCharge = 2;
    ASSERT_NE(nullptr, build());
    // Throws away the state request sent by the build, so the next take holds only what the button
    // sends.
    takeFrames();
    bowl->btnStartTreasureCallback(nullptr);
    EXPECT_FALSE(startEnabled());
    const std::vector<std::vector<unsigned char>> frames = takeFrames();
    ASSERT_EQ(frames.size(), 1u);
    // The start request carries the try index, 2, and not its cost of 30.
    EXPECT_EQ(frames[0], test_support::IntPacketFrame(330, 2));

    // Too little gold for the third cost: refused, the button stays on.
    hero->currencies[Tessarine::MoneyClassify_Gold] = 29;
    // Called directly in place of playing the animation. With tries left it switches the button
    // back on, which the refusal check below needs as its starting point.
    bowl->callbackAnimEnd();
    ASSERT_TRUE(startEnabled());
    bowl->btnStartTreasureCallback(nullptr);
    EXPECT_TRUE(startEnabled());
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(TreasureBowlTest, HandlersAreBoundByName) {
    ASSERT_NE(nullptr, build());
    // The layout names its handlers by string, so these names must stay equal to those in the XML;
    // an unknown name gives null.
    EXPECT_NE(nullptr, bowl->getMenuSelectorFunc("btnStartTreasure"));
    EXPECT_NE(nullptr, bowl->getMenuSelectorFunc("btnClose"));
    EXPECT_EQ(nullptr, bowl->getMenuSelectorFunc("btnNothing"));
}

// ---- gold ----

TEST_F(TreasureBowlTest, GoldSpendBlinksAGainDoesNot) {
    ASSERT_NE(nullptr, build());
    Tessarine::IconValueCtl* gold = value(Bowl::kTagGold);
    ASSERT_NE(nullptr, gold);
    ASSERT_NE(nullptr, gold->valueLabel);

    // The arguments are the currency, the new total and the change. The test leaves
    // hero->currencies at 1000, so the 1200 shown comes from the event.
    hero->moneyEvent(Tessarine::MoneyClassify_Gold, 1200, 200);
    EXPECT_EQ(valueText(Bowl::kTagGold), "1200");
    EXPECT_EQ(gold->valueLabel->numberOfRunningActions(), 0u);

    // Another currency's total of 5 must not land in the gold display, even though its change is
    // negative.
    hero->moneyEvent(Tessarine::MoneyClassify_Copper, 5, -5);
    EXPECT_EQ(valueText(Bowl::kTagGold), "1200");

    hero->moneyEvent(Tessarine::MoneyClassify_Gold, 1170, -30);
    EXPECT_EQ(valueText(Bowl::kTagGold), "1170");
    EXPECT_GT(gold->valueLabel->numberOfRunningActions(), 0u);
}

TEST_F(TreasureBowlTest, ClosedDialogNoLongerHearsMoney) {
    // Compared as a difference, because the hero's event may already have other listeners.
    const size_t before = hero->moneyEvent.size();
    ASSERT_NE(nullptr, build());
    EXPECT_EQ(before + 1, hero->moneyEvent.size()) << "the open dialog hears the hero's money";
    bowl->removeFromParentAndCleanup(true);
    bowl = nullptr;
    // The count is read after one more frame, so that whatever holds the dialog until the end of a
    // frame has let go of it.
    frame(0.0f);
    // The released dialog left the hero's event: nothing dangles.
    EXPECT_EQ(before, hero->moneyEvent.size());
    hero->moneyEvent(Tessarine::MoneyClassify_Gold, 1, -999);
}

// ---- the winners ticker ----

TEST_F(TreasureBowlTest, TwentyFirstWinnerDropsTheOldest) {
    ASSERT_NE(nullptr, build());
    // w0 to w19 fill the ticker exactly; the one added afterwards is the first to push a text out.
    winners(20);
    ASSERT_EQ(bowl->getRecords().size(), 20u);
    EXPECT_EQ(bowl->getRecords().front().c_str(), Winner("w0", 0));
    winners(1, 20);
    ASSERT_EQ(bowl->getRecords().size(), 20u);
    EXPECT_EQ(bowl->getRecords().front().c_str(), Winner("w1", 1));
    EXPECT_EQ(bowl->getRecords().back().c_str(), Winner("w20", 20));
    // Another player's win is shown next.
    EXPECT_EQ(bowl->getNextRecord(), 19);
}

TEST_F(TreasureBowlTest, HerosOwnWinLeavesTheTicker) {
    ASSERT_NE(nullptr, build());
    winners(3);
    // Marks place 0 as the text on show, which makes place 1 the next.
    bowl->setRecord(0);
    ASSERT_EQ(bowl->getNextRecord(), 1);
    // The name has to be the fixture hero's own: that is what keeps the next place at 1, where
    // another player's win would have moved it to 3, the new text's place.
    bowl->InsertNewRecord("Hero", 500);
    EXPECT_EQ(bowl->getRecords().size(), 4u);
    EXPECT_EQ(bowl->getRecords().back().c_str(), Winner("Hero", 500));
    EXPECT_EQ(bowl->getNextRecord(), 1);
}

TEST_F(TreasureBowlTest, WinnerListsAppendUpToTheFirstShortEntryAndKeepTwenty) {
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> expected;
    };
    std::string many;
    for (int i = 0; i < 25; ++i) many += "p" + std::to_string(i) + "," + std::to_string(i) + ";";
    std::vector<std::string> lastTwenty;
    // Of the 25 entries p0 to p24 the first five fall out, leaving p5 to p24.
    for (int i = 5; i < 25; ++i) lastTwenty.push_back(Winner("p" + std::to_string(i), i));
    const Case cases[] = {
        {"two entries", "甲,100;乙,200", {Winner("甲", 100), Winner("乙", 200)}},
        {"a trailing separator", "甲,100;", {Winner("甲", 100)}},
        {"stops at a short entry", "甲,100;乙;丙,300", {Winner("甲", 100)}},
        {"extra fields are ignored", "甲,100,x", {Winner("甲", 100)}},
        {"a bad amount is 0", "甲,abc", {Winner("甲", 0)}},
        {"empty", "", {}},
        {"a format in a name stays text", "%s%n,7", {Winner("%s%n", 7)}},
        {"a whole list keeps 20", many, lastTwenty},
    };
    ASSERT_NE(nullptr, build());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // RefreshRecord appends to what is there, so every case starts from a fresh, empty dialog.
        bowl->removeFromParentAndCleanup(true);
        bowl = nullptr;
        ASSERT_NE(nullptr, build());
        bowl->RefreshRecord(c.list.c_str());
        std::vector<std::string> got;
        for (const kdx_singlebyte::XString& line : bowl->getRecords()) got.push_back(line.c_str());
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(TreasureBowlTest, ListAppendedToAFullTickerKeepsTheNextTextInPlace) {
    ASSERT_NE(nullptr, build());
    winners(15);
    // 15 texts and 8 new ones make 23, so w0 to w2 are dropped. w10 slides from place 10 to place
    // 7, and the next place has to move with it or three texts would be skipped.
    bowl->setRecord(9);  // next: w10
    bowl->RefreshRecord("a,1;b,2;c,3;d,4;e,5;f,6;g,7;h,8");
    ASSERT_EQ(bowl->getRecords().size(), 20u);
    EXPECT_EQ(bowl->getRecords()[static_cast<size_t>(bowl->getNextRecord())].c_str(), Winner("w10", 10));
    // Once the next text itself is dropped, the oldest kept text is next.
    bowl->RefreshRecord("i,1;j,2;k,3;l,4;m,5;n,6;o,7");
    // Seven more entries drop w3 to w9, which brings w10 from place 7 to place 0.
    EXPECT_EQ(bowl->getNextRecord(), 0);
}

TEST_F(TreasureBowlTest, TickerMovesEveryTwoSecondsAndWraps) {
    ASSERT_NE(nullptr, build());
    bowl->RefreshRecord("甲,1;乙,2");
    // The ticker's timer restarts with each call, a frame late at most.
    run(2.1f);
    EXPECT_EQ(text(Bowl::kTagTickerLines[1]), Winner("甲", 1));
    run(2.1f);
    EXPECT_EQ(text(Bowl::kTagTickerLines[0]), Winner("甲", 1));
    EXPECT_EQ(text(Bowl::kTagTickerLines[1]), Winner("乙", 2));
    run(2.1f);
    EXPECT_EQ(text(Bowl::kTagTickerLines[1]), Winner("甲", 1));
}

// ---- the coin animation ----

TEST_F(TreasureBowlTest, AnimationEndsWithTheWinAndFreshLabels) {
    ASSERT_NE(nullptr, build());
    bowl->btnStartTreasureCallback(nullptr);
    ASSERT_FALSE(startEnabled());
    // The result handler stores the new try first.
    hero->newbieCharge = 1;
    // The amount is handed over before the animation starts, and the winnings display is checked
    // once it has ended.
    bowl->ChangeNumbers(250);
    bowl->PlayAnimation();
    cocos2d::CCNode* pile = getDeepChildByTag(bowl, Bowl::kTagPiles[0]);
    ASSERT_NE(nullptr, pile);
    EXPECT_FALSE(pile->isVisible());
    // One second in, the animation is still running and the button must stay off; the four seconds
    // after that carry it past its end.
    run(1.0f);
    EXPECT_FALSE(startEnabled());
    run(4.0f);
    EXPECT_TRUE(startEnabled());
    EXPECT_EQ(valueText(Bowl::kTagWinnings), "250");
    // 20 is the cost at index 1, so the labels are rebuilt at the end from the try stored above
    // and not from the one the dialog was built with.
    EXPECT_EQ(text(Bowl::kTagCostLabel), "此次聚宝需要花费 20 元宝");
    EXPECT_TRUE(pile->isVisible());
    EXPECT_FLOAT_EQ(pile->getScale(), 1.15f);
    // Parts shown only while the animation plays must all be hidden again; the first node stands
    // for each group of coins.
    for (int tag : {Bowl::kTagOverflow, Bowl::kTagHarvest1, Bowl::kTagHarvest2, Bowl::kTagShakingBowl,
                    Bowl::kTagFlyingCoins[0], Bowl::kTagDropCoins[0], Bowl::kTagBowlCoins[0]}) {
        SCOPED_TRACE(tag);
        ASSERT_NE(nullptr, getDeepChildByTag(bowl, tag));
        EXPECT_FALSE(getDeepChildByTag(bowl, tag)->isVisible());
    }
    EXPECT_TRUE(getDeepChildByTag(bowl, Bowl::kTagBowl)->isVisible());
}

TEST_F(TreasureBowlTest, LastTryLeavesTheButtonOffAndThePilesFlat) {
    hero->newbieCharge = 4;
    ASSERT_NE(nullptr, build());
    // Built on the last try, then moved past the table as the result would do. The end of the
    // animation must notice that no try is left and not simply switch the button on.
    hero->newbieCharge = 5;
    bowl->ChangeNumbers(90);
    bowl->PlayAnimation();
    run(5.0f);
    EXPECT_FALSE(startEnabled());
    EXPECT_EQ(valueText(Bowl::kTagWinnings), "90");
    EXPECT_EQ(text(Bowl::kTagTriesLabel), "聚宝剩余: 0次");
    EXPECT_FLOAT_EQ(getDeepChildByTag(bowl, Bowl::kTagPiles[1])->getScale(), 0.0f);
}

TEST_F(TreasureBowlTest, MissingPartsAreLoggedAndTheAnimationStillEnds) {
    // Only the tags are changed: the nodes stay in the layout, but lookups of 4005, 5002 and 6002
    // find nothing.
    const std::string path = editedLayout(
        TESSARINE_BUNDLE_DIR "/" + std::string(Bowl::kLayoutPath),
        {{"t=\"4005\"", "t=\"14005\""}, {"t=\"5002\"", "t=\"15002\""}, {"t=\"6002\"", "t=\"16002\""}},
        "bowl_missing.xml");
    ASSERT_NE(nullptr, build(path)) << "a bowl with parts missing still builds";
    // Matched only up to the bracket, so the message may name whichever tag is missing.
    EXPECT_TRUE(mainLogged("NewbieActivityTreasureBowlLayer::initAfterCreate faild : cannot find node by tag["));
    hero->newbieCharge = 1;
    bowl->ChangeNumbers(77);
    bowl->PlayAnimation();
    run(5.0f);
    // An enabled button shows that the closing step was reached; a sequence hanging on a missing
    // part would leave the win and the labels unset.
    EXPECT_TRUE(startEnabled());
    EXPECT_EQ(valueText(Bowl::kTagWinnings), "77");
}

// ---- time ----

TEST_F(TreasureBowlTest, TimeUpLocksTheMainBowlButton) {
    closeRulesUpTo(CMainGameLayer::kLastFuncClassify);
    // Must follow the closing of all rules, which would shut function 31 again. The last argument
    // is the level from which it opens.
    setRule(31, 0, 0, 1);
    main_layer_test_support::PresetMainSceneHooks hooks;
    hooks.mainScene = cocos2d::CCScene::create();
    CMainGameLayer* mainLayer = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CMainGameLayer>(
        CMainGameLayer::kLayoutPath, hooks.mainScene);
    ASSERT_NE(nullptr, mainLayer);
    ASSERT_NO_FATAL_FAILURE(enterMainScene(hooks, mainLayer));
    Tessarine::MainFuncBtn* button =
        dynamic_cast<Tessarine::MainFuncBtn*>(getDeepChildByTag(mainLayer, CMainGameLayer::kTagNewbieBowlButton));
    ASSERT_NE(nullptr, button);
    // Set by hand, so that the later change to invalid can only come from the dialog.
    button->setValid(true);
    // The fixture's own scene left with the switch.
    scene = nullptr;
    ASSERT_NE(nullptr, build(Bowl::kLayoutPath, mainLayer));
    EXPECT_TRUE(button->getValid());
    // An end time of 0 means that no time is left; RefreshTime is called directly instead of
    // waiting for a timer.
    hero->newbieEndTime = 0;
    bowl->RefreshTime();
    EXPECT_FALSE(button->getValid());
    bowl->removeFromParentAndCleanup(true);
    bowl = nullptr;
    // The hooks object is local to this test, so the application must drop its pointer before the
    // test returns.
    Tessarine::AppDelegate::setSceneHooks(nullptr);
}

// ---- the router ----

TEST_F(TreasureBowlTest, RouterPushesItFullAndReleasesItOnClose) {
    ASSERT_NE(nullptr, buildLayer(CMainGameLayer::kLayoutPath));
    layer->btnNewbicActivityTreasureBowlCallback(nullptr);
    ASSERT_EQ(layer->getUIStack().size(), 1u);
    // Kept in a local and not in the fixture's member: this dialog is the main layer's, and
    // TearDown must not remove it.
    Bowl* opened = dynamic_cast<Bowl*>(layer->getUIStack()[0].node);
    ASSERT_NE(nullptr, opened);
    EXPECT_TRUE(layer->getUIStack()[0].fullscreen);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(layer->getNewbieActivityTreasureBowlLayer(), opened);
    layer->popTopmostUI(opened, false);
    EXPECT_TRUE(layer->getUIStack().empty());
    frame(0.0f);
    // After the close the getter must still hand out a usable dialog, with an empty ticker.
    Bowl* again = layer->getNewbieActivityTreasureBowlLayer();
    ASSERT_NE(nullptr, again);
    EXPECT_TRUE(again->getRecords().empty());
}

// ---- a picture ----

class TreasureBowlRender : public TreasureBowlTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(TreasureBowlRender, Picture) {
    hero->newbieCharge = 2;
    // A plain backdrop of known colour behind the dialog lets the pixel check below tell a drawn
    // bowl from an empty stage.
    scene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(20, 20, 20, 255), 1280, 720), -1);
    ASSERT_NE(nullptr, build());
    bowl->RefreshRecord("甲,100;乙,260");
    ASSERT_TRUE(deliverPictures());
    // 70 frames at 1/30 s are about 2.3 s, just past the ticker's two-second step, so a winner is
    // on show in the picture.
    renderer.runFrames(70, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    // Two more frames draw the pictures just delivered before the pixels are read.
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("TreasureBowl", "idle"));
    // The bowl stands in the middle of the stage: not the dark backdrop colour.
    EXPECT_FALSE(render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(760, 330),
                                                                   cocos2d::ccc4(20, 20, 20, 255), 6));

    hero->newbieCharge = 3;
    bowl->ChangeNumbers(400);
    bowl->PlayAnimation();
    // About 2 s in: the gold overflows and the coins fly out.
    renderer.runFrames(56, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("TreasureBowl", "overflow"));
}

}  // namespace treasurebowl_test
