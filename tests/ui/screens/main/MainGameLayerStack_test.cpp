// The main game layer's UI stack on a bare layer: pushing, z-orders, the
// corner mask and the HUD groups it drives, full-screen hiding and re-showing,
// the close operations, the registry of cached dialogs (destroyed or kept on
// close, retains balanced), corner registration, the back key and the chat
// group's slide on the stepped clock.

#include "ui/screens/main/CMainGameLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/screens/mission/CMissionTrackLayer.h"

namespace mainstack_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using Tessarine::CMainGameLayer;
using Tessarine::CommonLayer;
using Tessarine::MainFuncBtn;

// A dialog that counts its destructions.
class CountedDialog : public CommonLayer {
public:
    // Shared by all instances, so it carries over between dialogs. SetUp and TearDown zero it, and
    // a test that loops over cases has to zero it again for each round.
    static int destroyed;
    // The reference from new is handed to the autorelease pool, so the dialog lives only until the
    // next frame unless a parent, the stack or the registry has retained it by then.
    // releaseOnClose decides whether closing a registered dialog destroys it or merely hides it.
    static CountedDialog* make(bool releaseOnClose = true) {
        CountedDialog* dialog = new CountedDialog();
        dialog->init();
        dialog->autorelease();
        dialog->releaseOnClose = releaseOnClose;
        return dialog;
    }
    ~CountedDialog() override { ++destroyed; }
};
int CountedDialog::destroyed = 0;

// The layer with the HUD parts the corner step moves beside the corners.
class StackLayer : public CMainGameLayer {
public:
    // The layer is returned with only the pool's reference, so the caller has to add it to a scene
    // before a frame runs.
    static StackLayer* make() {
        StackLayer* layer = new StackLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // The fields written here belong to the base class. The two homes are the positions the chat
    // slide returns to, so they should match where the nodes are placed when shown.
    void setChatGroup(const CCPoint& buttonHome, CCNode* ticker, const CCPoint& tickerHome) {
        chatButtonHome = buttonHome;
        chatTicker = ticker;
        chatTickerHome = tickerHome;
    }
    // Either part may be null: the locked button test passes no buff grid.
    void setStatusParts(CCNode* buff, MainFuncBtn* talk) {
        buffGrid = buff;
        talkButton = talk;
    }
};

class MainGameLayerStackTest : public ::testing::Test {
protected:
    // The engine is purged first so that nothing from an earlier test survives. The closing frame
    // of zero length lets the director enter the scene and drains the pool, so each test starts
    // with a running layer held by its parent.
    void SetUp() override {
        CountedDialog::destroyed = 0;
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        director = cocos2d::CCDirector::sharedDirector();
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        layer = StackLayer::make();
        scene->addChild(layer);
        frame(0.0f);
    }
    // The purge comes before the clock is restored, so nodes and actions are torn down while the
    // stepped clock is still in place.
    void TearDown() override {
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
        CountedDialog::destroyed = 0;
    }
    // The clock moves first, so the loop that follows sees exactly these seconds as elapsed.
    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    // Splits a span into frames of at most 0.02 s, so actions advance gradually: 0.1 becomes five
    // frames. The 1e-4 limit keeps the rounding left over from the float subtractions from adding
    // one more tiny frame.
    void run(float seconds) {
        while (seconds > 1e-4f) {
            const float step = seconds > 0.02f ? 0.02f : seconds;
            frame(step);
            seconds -= step;
        }
    }
    // A dialog somewhere else in the scene, as screens build them.
    CommonLayer* dialog() {
        CommonLayer* node = CommonLayer::create();
        scene->addChild(node);
        return node;
    }
    // Registering makes the node a child of the layer, which keeps it alive once the pool drains.
    // Index 9 goes with mask bit 0x200, that is 1 << 9.
    CCNode* corner(unsigned long index) {
        CCNode* node = CCNode::create();
        layer->setCorner(index, node);
        return node;
    }
    static MainFuncBtn* button(bool valid, int classify = 0) {
        MainFuncBtn* btn = new MainFuncBtn();
        btn->autorelease();
        btn->setFuncClassify(static_cast<Tessarine::OpenMainBtnClassify>(classify));
        btn->setValid(valid);  // a locked button hides itself
        return btn;
    }
    // Lists the nodes from bottom to top as plain pointers without retaining them, so the result
    // is meant for immediate comparison.
    std::vector<CCNode*> stacked() const {
        std::vector<CCNode*> nodes;
        for (const CMainGameLayer::ui_stack_info& entry : layer->getUIStack()) nodes.push_back(entry.node);
        return nodes;
    }

    // None of these pointers is retained here. The scene is held by the director and the layer by
    // the scene, so both are stale after the purge in TearDown.
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    StackLayer* layer = nullptr;
};

TEST_F(MainGameLayerStackTest, PushStacksOnceAboveTheCorners) {
    CCNode* hud = corner(14);
    CommonLayer* a = dialog();
    CommonLayer* b = dialog();
    // Hidden by hand, so finding it visible later proves that the push shows its node.
    a->setVisible(false);
    // No frame runs in this test, so the pool's pending reference is in both counts and cancels
    // out. The scene's retain is likewise replaced by the layer's.
    const unsigned int retains = a->retainCount();

    layer->pushCenterUI(a);
    layer->pushUI(b, 0, false);
    // A node already on the stack is ignored: no second entry, no new z-order, and the mask of 0
    // does not replace the one from the first push. The null push below is dropped as well.
    layer->pushCenterUI(a, 0);
    layer->pushUI(nullptr, 0, true);

    EXPECT_EQ((std::vector<CCNode*>{a, b}), stacked());
    // Moved under the layer, the first at 40002, above every corner.
    EXPECT_EQ(layer, a->getParent());
    EXPECT_EQ(40002, a->getZOrder());
    EXPECT_EQ(40003, b->getZOrder());
    // Corners sit at 20001 plus their index, so 14 gives 20015, far below the stacked dialogs.
    EXPECT_EQ(20015, hud->getZOrder());
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(CMainGameLayer::kCenterMask, layer->getUIStack()[0].mask);
    EXPECT_FALSE(layer->getUIStack()[0].fullscreen);
    // The stack holds one retain besides the new parent's.
    EXPECT_EQ(retains + 1, a->retainCount());

    // Closing hides the node and gives back the stack's retain but leaves it under the layer, so
    // the count returns to the value read at the start.
    layer->closeAllUI();
    EXPECT_TRUE(stacked().empty());
    EXPECT_EQ(retains, a->retainCount());
    EXPECT_FALSE(a->isVisible());
}

// The masks are combined from the top entry downwards, and a full-screen entry is the last one
// counted. In the fourth case 0x38F and the home mask give 0x00F, while the 0 beneath the
// full-screen entry never takes part; had it done so, the result would be 0. An empty stack yields
// all ones, the neutral value of AND.
TEST_F(MainGameLayerStackTest, CornerMaskIsTheAndOfTheTopEntries) {
    struct Entry {
        unsigned int mask;
        bool fullscreen;
    };
    struct Case {
        const char* name;
        std::vector<Entry> entries;  // bottom first
        unsigned int cornerMask;
    };
    const Case cases[] = {
        {"empty", {}, 0xFFFFFFFFu},
        {"centre", {{CMainGameLayer::kCenterMask, false}}, 0xFFFFFFAFu},
        {"two centre", {{CMainGameLayer::kWideMask, false}, {CMainGameLayer::kCenterMask, false}}, 0x38Fu},
        {"full-screen ends the walk", {{0, false}, {CMainGameLayer::kHomeMask, true}, {0x38F, false}}, 0x00Fu},
        {"full-screen on top", {{0, false}, {0xFFFFFFFFu, true}}, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        // Every entry needs a fresh dialog, because pushing a node that is already stacked does
        // nothing.
        for (const Entry& e : c.entries) layer->pushUI(dialog(), e.mask, e.fullscreen);
        // Called explicitly because the empty case pushes nothing that could set the mask.
        layer->customShowCorner();
        EXPECT_EQ(c.cornerMask, layer->getCornerMask()) << c.name;
        layer->closeAllUI();
    }
}

TEST_F(MainGameLayerStackTest, MaskZeroHidesEveryCornerAndClosingBringsThemBack) {
    std::vector<CCNode*> corners;
    // The mission tracker slides away rather than being hidden.
    Tessarine::CMissionTrackLayer* tracker = new Tessarine::CMissionTrackLayer();
    ASSERT_TRUE(tracker->init());
    tracker->autorelease();
    layer->setCorner(6, tracker);
    corners.push_back(tracker);
    // Together with the tracker this fills corners 6 to 14, so corners[0] is index 6.
    for (unsigned long index = 7; index < 15; ++index) corners.push_back(corner(index));
    // The control sits inside the tracker, found in depth.
    corners[0]->setTag(13200);
    CCNode* trackCtl = CCNode::create();
    corners[0]->addChild(trackCtl, 0, CMainGameLayer::kTagMissionTrackCtl);
    CCNode* buff = CCNode::create();
    MainFuncBtn* talk = button(true);
    layer->addChild(buff);
    layer->addChild(talk);
    layer->setStatusParts(buff, talk);
    // Placed inside corner 8, since mask 0 is expected to hide the buttons of that group and not
    // the group node.
    MainFuncBtn* gift = button(true);
    layer->getCorner(8)->addChild(gift);
    const std::vector<CCNode*> parts = {trackCtl, buff, talk, gift};

    // The empty stack applies everything but 0x25: every group shows.
    layer->closeAllUI();
    EXPECT_EQ(0xFFFFFFFFu, layer->getCornerMask());
    for (CCNode* node : corners) EXPECT_TRUE(node->isVisible()) << node->getZOrder();
    for (CCNode* node : parts) EXPECT_TRUE(node->isVisible());

    CommonLayer* d = dialog();
    layer->pushUI(d, 0, false);
    EXPECT_EQ(0u, layer->getCornerMask());
    for (unsigned long index = 6; index < 15; ++index) {
        // The gift group keeps itself and hides its buttons.
        EXPECT_EQ(index == 8 || index == 6, layer->getCorner(index)->isVisible()) << index;
    }
    // The tracker stays visible under every mask, so its touch flags are what tells whether it is
    // switched off.
    EXPECT_EQ(0u, tracker->getTouchFlags());
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_FALSE(parts[i]->isVisible()) << i;

    // Removing the only entry empties the stack, so the mask is worked out again and every group
    // returns without a separate call.
    layer->closeUI(d);
    for (CCNode* node : corners) EXPECT_TRUE(node->isVisible()) << node->getZOrder();
    for (CCNode* node : parts) EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(Tessarine::CMissionTrackLayer::kTouchFlags, tracker->getTouchFlags());
}

TEST_F(MainGameLayerStackTest, EachGroupFollowsItsBit) {
    // The mission tracker slides its parts away and stops taking touches
    // rather than being hidden itself.
    Tessarine::CMissionTrackLayer* tracker = new Tessarine::CMissionTrackLayer();
    ASSERT_TRUE(tracker->init());
    tracker->autorelease();
    layer->setCorner(6, tracker);
    CCNode* status = corner(7);
    // Here the control is a direct child of the layer, while the mask zero test nests it in the
    // tracker. It must be found by its tag in both places.
    CCNode* trackCtl = CCNode::create();
    layer->addChild(trackCtl, 0, CMainGameLayer::kTagMissionTrackCtl);
    std::vector<CCNode*> bitCorners;
    for (unsigned long index = 9; index < 15; ++index) bitCorners.push_back(corner(index));
    struct Case {
        unsigned int mask;
        // The tracker follows 0x40 and the status panel 0x80. In the cases below the track control
        // shows exactly when the mask has some bit outside 0x42, so 0x01 shows it and 0x42 does
        // not.
        bool tracker, status, trackCtl;
        unsigned int bitCorners;  // bit (1 << index) per corner 9..14
    };
    // Corners 9 to 14 use the bit 1 << index, so 0x200 is corner 9, 0x4000 is corner 14 and 0x7E00
    // is all six. The last mask is all ones with 0x25 cleared.
    const Case cases[] = {
        {0x40, true, false, false, 0},
        {0x02, false, false, false, 0},
        {0x42, true, false, false, 0},
        {0x01, false, false, true, 0},
        {0x80, false, true, true, 0},
        {0x200 | 0x4000, false, false, true, 0x200 | 0x4000},
        {0x7E00, false, false, true, 0x7E00},
        {0xFFFFFFDAu, true, true, true, 0x7E00},
    };
    for (const Case& c : cases) {
        // The mask is applied directly, without the stack. Nothing is reset between cases, so each
        // must also turn off what the one before left on: 0x01 has to stop the tracker that 0x42
        // started.
        layer->showCorner(c.mask);
        EXPECT_TRUE(tracker->isVisible()) << std::hex << c.mask;
        EXPECT_EQ(c.tracker ? Tessarine::CMissionTrackLayer::kTouchFlags : 0u, tracker->getTouchFlags())
            << std::hex << c.mask;
        EXPECT_EQ(c.status, status->isVisible()) << std::hex << c.mask;
        EXPECT_EQ(c.trackCtl, trackCtl->isVisible()) << std::hex << c.mask;
        for (unsigned long index = 9; index < 15; ++index)
            EXPECT_EQ((c.bitCorners & (1u << index)) != 0, bitCorners[index - 9]->isVisible())
                << std::hex << c.mask << " corner " << std::dec << index;
    }
}

TEST_F(MainGameLayerStackTest, LockedButtonsKeepTheirState) {
    // The gift group: only unlocked buttons follow bit 0x100.
    CCNode* group = corner(8);
    MainFuncBtn* open = button(true);
    MainFuncBtn* locked = button(false);
    // A child that is no MainFuncBtn. The layer must skip it when it goes through the group,
    // whatever the mask.
    CCNode* plain = CCNode::create();
    group->addChild(open);
    group->addChild(locked);
    group->addChild(plain);
    // Corners 9 to 14: a locked button of function 7 is left alone, others follow.
    MainFuncBtn* locked7 = button(false, 7);
    // Locked like the one above but of function 6, so it follows its bit. It shows that being
    // locked alone does not exempt a button in these corners.
    MainFuncBtn* locked6 = button(false, 6);
    MainFuncBtn* open7 = button(true, 7);
    layer->setCorner(12, locked7);
    layer->setCorner(13, locked6);
    layer->setCorner(14, open7);
    // The talk button follows the status panel only while unlocked.
    corner(7);
    MainFuncBtn* talk = button(false);
    layer->addChild(talk);
    layer->setStatusParts(nullptr, talk);

    // With every bit set, the locked gift button, the locked function 7 button and the talk button
    // stay hidden, because setValid(false) hid them and the layer does not touch them.
    layer->showCorner(0xFFFFFFFFu);
    EXPECT_TRUE(open->isVisible());
    EXPECT_FALSE(locked->isVisible());
    EXPECT_TRUE(locked6->isVisible());
    EXPECT_TRUE(open7->isVisible());
    EXPECT_FALSE(locked7->isVisible());
    EXPECT_FALSE(talk->isVisible());

    // These are shown by hand before the mask goes to 0. Otherwise a button that was left alone
    // could not be told from one that was hidden.
    locked->setVisible(true);
    locked7->setVisible(true);
    talk->setVisible(true);
    plain->setVisible(true);
    layer->showCorner(0);
    EXPECT_FALSE(open->isVisible());
    EXPECT_TRUE(locked->isVisible());
    EXPECT_TRUE(plain->isVisible());
    EXPECT_TRUE(group->isVisible());
    EXPECT_FALSE(locked6->isVisible());
    EXPECT_FALSE(open7->isVisible());
    EXPECT_TRUE(locked7->isVisible());
    EXPECT_TRUE(talk->isVisible());
}

TEST_F(MainGameLayerStackTest, FullscreenHidesBelowAndPoppingShowsDownToTheNextOne) {
    CommonLayer* a = dialog();
    CommonLayer* b = dialog();
    CommonLayer* c = dialog();
    CommonLayer* d = dialog();
    layer->pushCenterUI(a);
    layer->pushFullscreenUI(b, 0);
    EXPECT_FALSE(a->isVisible());
    layer->pushCenterUI(c);
    // A push that is not full-screen hides nothing beneath it.
    EXPECT_TRUE(b->isVisible());
    layer->pushFullscreenUI(d, 0);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(layer->isFullscreenUIShowed());

    // Down to b inclusive; a stays hidden under it.
    layer->popTopmostUI(d, true);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(layer->isFullscreenUIShowed());

    // A full-screen top shows only itself.
    layer->closeTopmostUI();
    c->setVisible(false);
    // Hidden by hand, so that its return can only come from customshowTopmostUI. The showing stops
    // at b because b is full-screen, which leaves a hidden.
    b->setVisible(false);
    layer->customshowTopmostUI();
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());

    // With b gone no full-screen entry is left, so the showing reaches the bottom of the stack and
    // a reappears.
    layer->closeTopmostUI();
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(layer->isFullscreenUIShowed());
    EXPECT_EQ((std::vector<CCNode*>{a}), stacked());

    // A hidden full-screen entry does not count as shown.
    layer->pushFullscreenUI(b, 0);
    b->setVisible(false);
    EXPECT_FALSE(layer->isFullscreenUIShowed());
}

TEST_F(MainGameLayerStackTest, CloseUIRenumbersAndPopDropsEverythingAbove) {
    CommonLayer* a = dialog();
    CommonLayer* b = dialog();
    CommonLayer* c = dialog();
    CommonLayer* d = dialog();
    for (CommonLayer* node : {a, b, c, d}) layer->pushCenterUI(node);

    layer->closeUI(b);
    EXPECT_EQ((std::vector<CCNode*>{a, c, d}), stacked());
    EXPECT_FALSE(b->isVisible());
    // closeUI renumbers the remaining entries from 40001 by position and keeps their order. A push
    // starts at 40002, so a moves down by one although nothing below it was removed.
    EXPECT_EQ(40001, a->getZOrder());
    EXPECT_EQ(40002, c->getZOrder());
    EXPECT_EQ(40003, d->getZOrder());
    EXPECT_TRUE(a->isVisible());

    // Once closed, b may be stacked again and goes on top, giving a, c, d, b. Popping c then
    // removes c and both entries above it.
    layer->pushCenterUI(b);
    layer->popTopmostUI(c, false);
    EXPECT_EQ((std::vector<CCNode*>{a}), stacked());
    for (CommonLayer* node : {b, c, d}) EXPECT_FALSE(node->isVisible());
    EXPECT_TRUE(a->isVisible());

    // Not stacked: hidden, the stack and the corners as they were.
    CCNode* hud = corner(9);
    layer->pushCenterUI(c, 0);
    // The push with mask 0 has just hidden this corner. Showing it by hand makes any further mask
    // update visible, since that would hide it again.
    hud->setVisible(true);
    CommonLayer* loose = dialog();
    layer->closeUI(loose);
    layer->popTopmostUI(loose, false);
    EXPECT_FALSE(loose->isVisible());
    EXPECT_EQ(scene, loose->getParent());
    EXPECT_EQ((std::vector<CCNode*>{a, c}), stacked());
    EXPECT_TRUE(hud->isVisible());

    // Null nodes change nothing.
    layer->closeUI(nullptr);
    layer->popTopmostUI(nullptr, false);
    layer->replaceUI(nullptr, 0, false);
    // replaceUI clears the stack before pushing, so a null node has to be turned away before
    // anything is closed. Both entries are still there.
    EXPECT_EQ(2u, stacked().size());
}

TEST_F(MainGameLayerStackTest, SetCornerMovesTheNodeAndIgnoresIndexesPast14) {
    CCNode* node = CCNode::create();
    CCNode* holder = CCNode::create();
    layer->addChild(holder);
    holder->addChild(node);

    // Index 15 is refused before the node is touched, so it keeps its old parent, and reading that
    // index gives null.
    layer->setCorner(15, node);
    EXPECT_EQ(holder, node->getParent());
    EXPECT_EQ(nullptr, layer->getCorner(15));

    // The node is taken from its holder and put under the layer at 20001 + 9 = 20010. It must be
    // running afterwards, as the layer is already on the running scene.
    layer->setCorner(9, node);
    EXPECT_EQ(node, layer->getCorner(9));
    EXPECT_EQ(layer, node->getParent());
    EXPECT_EQ(20010, node->getZOrder());
    EXPECT_TRUE(node->isRunning());

    // Clearing a slot only forgets the registration. The node remains a child of the layer.
    layer->setCorner(9, nullptr);
    EXPECT_EQ(nullptr, layer->getCorner(9));
    EXPECT_EQ(layer, node->getParent());
}

TEST_F(MainGameLayerStackTest, BackKeyClosesTheTopAndOpensNothingWithoutSettings) {
    // With an empty stack the key has nothing to close and must not push anything either. Later
    // each press closes exactly one entry.
    layer->keyBackClicked();
    EXPECT_TRUE(stacked().empty());

    CommonLayer* a = dialog();
    CommonLayer* b = dialog();
    layer->pushCenterUI(a);
    layer->pushCenterUI(b);
    layer->keyBackClicked();
    EXPECT_EQ((std::vector<CCNode*>{a}), stacked());
    EXPECT_FALSE(b->isVisible());
    layer->keyBackClicked();
    EXPECT_TRUE(stacked().empty());
    layer->keyBackClicked();
    EXPECT_TRUE(stacked().empty());
}

TEST_F(MainGameLayerStackTest, ReplaceDestroysReleasedRegisteredDialogsAndKeepsTheRest) {
    CCNode* releasedSlot = CountedDialog::make(true);
    CCNode* keptSlot = CountedDialog::make(false);
    layer->addChild(releasedSlot);
    layer->addChild(keptSlot);
    // The registry is given the address of the caller's pointer, so that it can set it to null
    // when the dialog is destroyed. That variable therefore has to outlive the registration.
    CCNode* released = layer->addExistLayer(&releasedSlot);
    CCNode* kept = layer->addExistLayer(&keptSlot);
    CountedDialog* loose = CountedDialog::make(true);
    scene->addChild(loose);
    CommonLayer* next = dialog();

    layer->pushCenterUI(released);
    layer->pushCenterUI(kept);
    layer->pushFullscreenUI(loose, 0);
    layer->replaceUI(kept, 0, false);  // stacked: nothing happens
    EXPECT_EQ(3u, stacked().size());

    // All three entries are closed, each in its own way: the registered one with releaseOnClose is
    // detached and its slot cleared, the kept one is only hidden, and the unregistered one is only
    // hidden despite its flag.
    layer->replaceCenterUI(next);
    EXPECT_EQ((std::vector<CCNode*>{next}), stacked());
    EXPECT_EQ(40002, next->getZOrder());
    EXPECT_TRUE(next->isVisible());
    // The mask comes from the new entry alone, since the old entries no longer count.
    EXPECT_EQ(CMainGameLayer::kCenterMask, layer->getCornerMask());
    EXPECT_EQ(nullptr, releasedSlot);
    // The pointer can still be read because the pool's reference from make is not dropped until
    // the frame below.
    EXPECT_EQ(nullptr, released->getParent());
    EXPECT_EQ(kept, keptSlot);
    EXPECT_EQ(layer, kept->getParent());
    EXPECT_FALSE(kept->isVisible());
    // Not registered: it stays where the stack put it, hidden.
    EXPECT_EQ(layer, loose->getParent());
    EXPECT_FALSE(loose->isVisible());

    frame(0.0f);  // drains the pool
    EXPECT_EQ(1, CountedDialog::destroyed);
    EXPECT_EQ(2u, kept->retainCount());   // the layer's child list and the registry
    EXPECT_EQ(1u, loose->retainCount());     // only the layer's child list

    // The kept dialog comes back as it was.
    layer->pushCenterUI(kept);
    EXPECT_TRUE(kept->isVisible());
}

TEST_F(MainGameLayerStackTest, EveryCloseDestroysAReleasedRegisteredDialog) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this pointer type. Two of them ignore the node,
        // which works because it is the only entry on the stack whenever close is called.
        void (*close)(CMainGameLayer*, CCNode*);
    };
    const Case cases[] = {
        {"closeUI", [](CMainGameLayer* l, CCNode* n) { l->closeUI(n); }},
        {"popTopmostUI", [](CMainGameLayer* l, CCNode* n) { l->popTopmostUI(n, false); }},
        {"closeTopmostUI", [](CMainGameLayer* l, CCNode*) { l->closeTopmostUI(); }},
        {"closeAllUI", [](CMainGameLayer* l, CCNode*) { l->closeAllUI(); }},
    };
    for (const Case& c : cases) {
        // The count is zeroed for each round, since all cases run within one SetUp.
        CountedDialog::destroyed = 0;
        CCNode* slot = CountedDialog::make(true);
        layer->addChild(slot);
        CCNode* registered = layer->addExistLayer(&slot);
        CountedDialog* unregistered = CountedDialog::make(true);
        scene->addChild(unregistered);
        const unsigned int retains = unregistered->retainCount();

        // The unregistered dialog goes first, with releaseOnClose set, to show that the flag alone
        // destroys nothing: registration is needed too.
        layer->pushCenterUI(unregistered);
        c.close(layer, unregistered);
        EXPECT_EQ(layer, unregistered->getParent()) << c.name;
        EXPECT_EQ(retains, unregistered->retainCount()) << c.name;

        layer->pushCenterUI(registered);
        c.close(layer, registered);
        EXPECT_EQ(nullptr, slot) << c.name;
        EXPECT_TRUE(stacked().empty()) << c.name;
        frame(0.0f);
        EXPECT_EQ(1, CountedDialog::destroyed) << c.name;

        // The frame above has drained the pool, so the layer's child list holds the last reference
        // and removal destroys the dialog, raising the count from 1 to 2.
        unregistered->removeFromParent();
        frame(0.0f);
        EXPECT_EQ(2, CountedDialog::destroyed) << c.name;
    }
}

TEST_F(MainGameLayerStackTest, RegistryHoldsOneRetainPerDialog) {
    // A null address and a slot that holds null are both answered with null.
    EXPECT_EQ(nullptr, layer->addExistLayer(nullptr));
    CCNode* empty = nullptr;
    EXPECT_EQ(nullptr, layer->addExistLayer(&empty));

    CCNode* slot = CountedDialog::make(false);
    layer->addChild(slot);
    CCNode* node = slot;
    // Drains the reference from make, so the count read next is the parent's alone.
    frame(0.0f);
    const unsigned int before = node->retainCount();
    EXPECT_EQ(node, layer->addExistLayer(&slot));
    // Registering the same slot again returns the node without a further retain, hence before + 1
    // and not before + 2.
    EXPECT_EQ(node, layer->addExistLayer(&slot));
    frame(0.0f);
    EXPECT_EQ(before + 1, node->retainCount());

    // An unregistered node is left alone.
    CountedDialog* other = CountedDialog::make(true);
    layer->addChild(other);
    layer->removeExistLayer(other);
    layer->removeExistLayer(nullptr);
    EXPECT_EQ(layer, other->getParent());

    // Removal ignores releaseOnClose, which is false here: the slot is cleared and the node
    // detached all the same.
    layer->removeExistLayer(node);
    EXPECT_EQ(nullptr, slot);
    // This read relies on the removal leaving the node alive until the next drain, because the
    // reference from make went with the first frame.
    EXPECT_EQ(nullptr, node->getParent());
    frame(0.0f);
    EXPECT_EQ(1, CountedDialog::destroyed);
}

TEST_F(MainGameLayerStackTest, ChatGroupSlidesWithBit2) {
    CCNode* ticker = CCNode::create();
    layer->addChild(ticker);
    const CCPoint buttonHome(100.0f, 50.0f);
    const CCPoint tickerHome(300.0f, 80.0f);
    ticker->setPosition(tickerHome);
    layer->setChatGroup(buttonHome, ticker, tickerHome);

    // Without the chat button registered the ticker is not moved.
    layer->showCorner(0);
    run(1.0f);
    EXPECT_TRUE(ticker->isVisible());
    EXPECT_NEAR(80.0f, ticker->getPosition().y, 1e-3f);

    // Index 1 is the chat button, matching bit 0x02. Once it is registered, the button and the
    // ticker slide together.
    CCNode* chat = corner(1);
    chat->setPosition(buttonHome);
    layer->showCorner(0);
    run(0.1f);
    // Hiding comes at the end of the slide, so after 0.1 s the button is still visible. By 0.4 s
    // both nodes are hidden at y 0 with x unchanged.
    EXPECT_TRUE(chat->isVisible());
    run(0.3f);
    for (CCNode* node : {chat, ticker}) {
        EXPECT_FALSE(node->isVisible());
        EXPECT_NEAR(0.0f, node->getPosition().y, 1e-3f);
    }
    EXPECT_NEAR(100.0f, chat->getPosition().x, 1e-3f);
    EXPECT_NEAR(300.0f, ticker->getPosition().x, 1e-3f);

    layer->showCorner(0x02);
    run(0.4f);
    // Showing does not start at once: after 0.4 s the button is still hidden, and by 1.0 s both
    // nodes are back at their homes.
    EXPECT_FALSE(chat->isVisible());
    run(0.6f);
    EXPECT_TRUE(chat->isVisible());
    EXPECT_TRUE(ticker->isVisible());
    EXPECT_NEAR(50.0f, chat->getPosition().y, 1e-3f);
    EXPECT_NEAR(80.0f, ticker->getPosition().y, 1e-3f);

    // A new mask cancels the slide under way: shown then hidden ends hidden.
    layer->showCorner(0x02);
    // This call must stop the show requested just before. The run of 1.5 s outlasts the 1.0 s
    // allowed for a show above, so a leftover action would have brought the nodes back by then.
    layer->showCorner(0);
    run(1.5f);
    EXPECT_FALSE(chat->isVisible());
    EXPECT_FALSE(ticker->isVisible());
    EXPECT_NEAR(0.0f, chat->getPosition().y, 1e-3f);
}

}  // namespace mainstack_test
