// The message box and the value box, built from the sample bundle's layouts:
// buttons by mask, the back key, the reported value through the close
// delegate and the member callback, the switch bit, the countdown on the
// stepped clock, growing text, modality on both touch paths, layouts that
// lack a required part; and a rendered box under a toast.

#include "ui/screens/entry/MessageLayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCMenu.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSet.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/CCTouch.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "engine/EngineTestSupport.h"
#include "engine/RenderTestSupport.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"

#ifndef TESSARINE_BUNDLE_DIR
// Fallback for a build that defines no bundle path. It is relative, so it depends on the directory
// the test is started from.
#define TESSARINE_BUNDLE_DIR "bundle"
#endif

namespace messagelayer_test {

using Tessarine::MessageLayer;
using Tessarine::MessageWithValueLayer;
using namespace cocos2d;

// Whole lists are compared, so a test fails on a missing, repeated or misordered answer and not
// only on a wrong value.
typedef std::vector<std::string> Answers;

// Both reporting routes write here, marked "delegate" or "callback", which makes the order between
// them visible. A test that uses several boxes clears it between them.
std::vector<std::string> g_answers;
// Filled only while CaptureLog is installed, which is from the end of SetUp to the start of
// TearDown in MessageLayerTest.
std::vector<std::string> g_log;

// A null line is kept as an empty one, because a std::string must not be built from a null
// pointer.
void CaptureLog(const char* line) {
    g_log.push_back(line ? line : "");
}

// Looks for a part of a line, so whatever the engine puts before or after the message does not
// matter.
bool Logged(const std::string& part) {
    for (const std::string& line : g_log)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Takes the box's answer through a member callback.
class Receiver : public CCObject {
public:
    // Values are written in decimal, so an answer of 0x81 appears as "callback 129".
    void onAnswer(unsigned int value) { g_answers.push_back("callback " + std::to_string(value)); }
};

// A layer beneath the box that records the touches it is offered.
class Probe : public CCLayer {
public:
    // Claims the touch by returning true, so a count of zero means that something ahead of this
    // layer took it.
    bool ccTouchBegan(CCTouch*, CCEvent*) override {
        ++began;
        return true;
    }
    int began = 0;
};

// The window point of a node's anchor.
CCPoint WorldOf(CCNode* node) {
    // A node's position is given in its parent's coordinates, so the parent does the conversion.
    // The node must therefore have a parent.
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

// A null node, a node that is no CCLabelTTF and a label without a string all give "(none)", so a
// missing part shows up as a failed comparison instead of a crash.
std::string TextOf(CCNode* node) {
    CCLabelTTF* label = dynamic_cast<CCLabelTTF*>(node);
    return label && label->getString() ? label->getString() : "(none)";
}

// A menu item is no label itself; its caption is the label node it holds. Anything but a
// CCMenuItemLabel, null included, gives "(none)".
std::string CaptionOf(CCNode* node) {
    CCMenuItemLabel* item = dynamic_cast<CCMenuItemLabel*>(node);
    return item ? TextOf(item->getLabel()) : "(none)";
}

// Gives each test a fresh engine on the stepped clock with an empty running scene, which is where
// the boxes attach themselves. SetUp begins with a purge, so a test may call SetUp and TearDown
// again in its own body.
class MessageLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        // Switched before the director is asked for below, so that its frame times come from the
        // stepped clock from the start.
        CCClock::useSteppedTime();
        Tessarine::UIXMLMgr::purgeData();
        CCImage::purgeFontCached();
        CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        director = CCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        scene = CCScene::create();
        director->runWithScene(scene);
        // runWithScene only queues the scene; this frame of no length makes it the running one,
        // without which no box can be created.
        frame(0.0f);
        g_answers.clear();
        g_log.clear();
        CCSetLogHandler(CaptureLog);
    }
    void TearDown() override {
        // Taken off first, so that lines logged while the engine is torn down do not reach g_log.
        CCSetLogHandler(nullptr);
        engine_test_support::purgeEngine();
        Tessarine::UIXMLMgr::purgeData();
        CCFileUtils::purgeFileUtils();
        CCImage::purgeFontCached();
        CCClock::useRealTime();
    }
    // The clock moves before the loop runs, so this very frame sees the given seconds as elapsed.
    // The loop also drains the autorelease pool, so a removed box may be freed here.
    void frame(float seconds) {
        CCClock::advance(seconds);
        director->mainLoop();
    }
    // The lambda captures nothing, so it stays valid however long the box keeps it.
    static void recordDelegate(MessageLayer* b) {
        b->m_CloseDelegate = [](unsigned int v) { g_answers.push_back("delegate " + std::to_string(v)); };
    }
    // Returns null when the box cannot be made, leaving the check to the caller; the delegate is
    // set only on a real box.
    MessageLayer* box(unsigned int mask, const char* text = "text", const char* title = nullptr,
                      bool plain = false) {
        MessageLayer* b =
            plain ? MessageLayer::createPlain(text, mask, title) : MessageLayer::create(text, mask, title);
        if (b) recordDelegate(b);
        return b;
    }
    // Asks the scene and not the box, so it can be called after the box has closed and its pointer
    // is stale.
    bool boxShown() { return scene->getChildByTag(MessageLayer::kBoxTag) != nullptr; }

    CCDirector* director = nullptr;
    CCScene* scene = nullptr;
};

// Runs every mask on both kinds of box and compares the buttons left, their places and the answer
// of the back key.
TEST_F(MessageLayerTest, ButtonsFollowTheMaskAndTheBackKeyReportsItsType) {
    struct Case {
        unsigned int mask;
        bool first;   // button 9003 still there and visible
        bool second;  // button 9004
        unsigned int back;
    };
    // Bit 1 keeps the first button and bit 2 the second. The back key answers 1 only when the
    // first button stands alone and 2 otherwise, also for mask 0, where both buttons exist but are
    // hidden.
    const Case cases[] = {{1, true, false, 1}, {2, false, true, 2}, {3, true, true, 2}, {0, false, false, 2}};
    // Each case with the laid-out box, then with the one made without files.
    const size_t count = sizeof cases / sizeof cases[0];
    // Runs 0 to 3 use the laid-out box and 4 to 7 the plain one. Run 5, for example, is 5 % 4 = 1,
    // so mask 2 on a plain box.
    for (size_t n = 0; n < 2 * count; ++n) {
        const Case& c = cases[n % count];
        const bool plain = n >= count;
        SCOPED_TRACE(plain ? "plain" : "laid out");
        g_answers.clear();
        MessageLayer* b = box(c.mask, "text", nullptr, plain);
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(scene, b->getParent());
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b, scene->getChildByTag(MessageLayer::kBoxTag));
        CCNode* first = b->findPart(MessageLayer::kTagButton1);
        CCNode* second = b->findPart(MessageLayer::kTagButton2);
        // A removed button and a hidden one both count as false here; the switch below tells them
        // apart by the pointer.
        EXPECT_EQ(c.first, first && first->isVisible()) << c.mask;
        EXPECT_EQ(c.second, second && second->isVisible()) << c.mask;
        // A lone button loses the other one and is centred under the text;
        // two stay where the layout put them; mask 0 removes none.
        const float centre = WorldOf(b->findPart(MessageLayer::kTagContent)).x;
        switch (c.mask) {
            case 1:
                EXPECT_EQ(nullptr, second);
                EXPECT_FLOAT_EQ(centre, WorldOf(first).x);
                break;
            case 2:
                EXPECT_EQ(nullptr, first);
                EXPECT_FLOAT_EQ(centre, WorldOf(second).x);
                break;
            case 3:
                // Both kinds of box keep their buttons 130 to either side of the text's centre,
                // 260 apart and on one line.
                EXPECT_FLOAT_EQ(centre - 130.0f, WorldOf(first).x);
                EXPECT_FLOAT_EQ(centre + 130.0f, WorldOf(second).x);
                EXPECT_FLOAT_EQ(WorldOf(first).y, WorldOf(second).y);
                break;
            default:
                EXPECT_TRUE(first && second);
                break;
        }
        EXPECT_EQ(c.back, b->getBackKeyResult());
        // This closes the box at once, without a frame. From here only the scene and g_answers are
        // looked at, not b.
        b->keyBackClicked();
        EXPECT_EQ(Answers({"delegate " + std::to_string(c.back)}), g_answers) << c.mask;
        EXPECT_FALSE(boxShown());
    }
}

TEST_F(MessageLayerTest, PressReportsToTheDelegateThenTheCallbackAndLetsGoOfTheTarget) {
    Receiver* receiver = new Receiver();
    // The count before the box takes the target; later checks are relative to it, so they hold
    // whatever the starting number is.
    const unsigned int references = receiver->retainCount();
    MessageLayer* b = box(3);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(b, b->setMessageCallback(receiver,
                                       static_cast<MessageLayer::SEL_MessageCallback>(&Receiver::onAnswer)));
    EXPECT_EQ(references + 1, receiver->retainCount());
    // The button passed in decides the value: the first one reports 1. The delegate is called
    // before the member callback, and the target's extra reference is gone by the time the call
    // returns.
    b->defaultCallback(b->findPart(MessageLayer::kTagButton1));
    EXPECT_EQ(Answers({"delegate 1", "callback 1"}), g_answers);
    EXPECT_EQ(references, receiver->retainCount());
    EXPECT_FALSE(boxShown());

    // The second button reports 2 through the button's own handler.
    g_answers.clear();
    b = box(3);
    b->setMessageCallback(receiver, static_cast<MessageLayer::SEL_MessageCallback>(&Receiver::onAnswer));
    // activate() runs the handler stored in the menu item, so this also proves that the button is
    // wired to the box, which the direct call above does not.
    static_cast<CCMenuItem*>(b->findPart(MessageLayer::kTagButton2))->activate();
    EXPECT_EQ(Answers({"delegate 2", "callback 2"}), g_answers);

    // A box that goes with its scene lets go of its target too.
    b = box(3);
    b->setMessageCallback(receiver, static_cast<MessageLayer::SEL_MessageCallback>(&Receiver::onAnswer));
    // The new scene is only queued here and takes over in a later frame. The frames and the pool
    // drained by hand let the old scene and its box go before the references are counted.
    director->replaceScene(CCScene::create());
    frame(0.1f);
    frame(0.1f);
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(references, receiver->retainCount());
    // Gives up the test's own reference from new; the receiver was never put in the autorelease
    // pool.
    receiver->release();
}

TEST_F(MessageLayerTest, CountdownShowsItsLineAndPressesTheButtonWhenTimeIsUp) {
    MessageLayer* b = box(3);
    ASSERT_NE(nullptr, b);
    CCNode* countdown = b->findPart(MessageLayer::kTagCountdown);
    ASSERT_NE(nullptr, countdown);
    EXPECT_FALSE(countdown->isVisible());
    // No time: only the caption.
    b->setBtnText(2, "离开", 0.0f, nullptr);
    EXPECT_EQ("离开", CaptionOf(b->findPart(MessageLayer::kTagButton2)));
    EXPECT_FALSE(countdown->isVisible());

    // Returns the box so that calls can be chained. With a null last argument the countdown line
    // uses the button's caption, here "选择服务器", as the announced action.
    EXPECT_EQ(b, b->setBtnText(1, "选择服务器", 30.0f, nullptr));
    EXPECT_EQ("选择服务器", CaptionOf(b->findPart(MessageLayer::kTagButton1)));
    // Shown at once with the layout's text; the first line comes with the next frame.
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_EQ(" ", TextOf(countdown));
    frame(0.1f);
    EXPECT_EQ("30s 后将自动选择服务器", TextOf(countdown));
    // A hundred frames of 0.1 s after the first one make 10.1 s in all, and the line still reads
    // 20 and not 19: a started second is shown in full.
    for (int i = 0; i < 100; ++i) frame(0.1f);
    EXPECT_EQ("20s 后将自动选择服务器", TextOf(countdown));
    EXPECT_TRUE(g_answers.empty());
    // Up to 25 s for the 20 or so that remain. The limit ends the loop even if the box never
    // closes, and the comparison below then fails.
    for (int i = 0; i < 250 && boxShown(); ++i) frame(0.1f);
    // Running out of time reports the button's number with 0x80 added, 128 + 1 = 129, so a
    // receiver can tell it from a press, which reports 1.
    EXPECT_EQ(Answers({"delegate 129"}), g_answers);  // 0x81

    // A second countdown replaces type, time and text of the running one.
    g_answers.clear();
    b = box(3);
    countdown = b->findPart(MessageLayer::kTagCountdown);
    // The second call takes over the countdown: the 30 s of the first button are dropped, and the
    // given "关闭" is used in the line in place of the caption "取消". After 0.5 s there are 1.5 s
    // left, shown as 2.
    b->setBtnText(1, "确定", 30.0f, nullptr)->setBtnText(2, "取消", 2.0f, "关闭");
    frame(0.5f);
    EXPECT_EQ("2s 后将自动关闭", TextOf(countdown));
    for (int i = 0; i < 30 && boxShown(); ++i) frame(0.1f);
    EXPECT_EQ(Answers({"delegate 130"}), g_answers);  // 0x82
}

TEST_F(MessageLayerTest, LongTextGrowsTheLabelAndThePanelShortTextAndEmptyTitleLeaveThemAlone) {
    // The panel picture at hand, so the box gets its background at once.
    ASSERT_NE(nullptr, CCTextureCache::sharedTextureCache()->addImage("ui/image/common/panel9.png"));
    MessageLayer* b = box(1, "short", "");
    ASSERT_NE(nullptr, b);
    CCLabelTTF* content = static_cast<CCLabelTTF*>(b->findPart(MessageLayer::kTagContent));
    // The background picture hangs under the text label with tag -3. It is there only once its
    // image is loaded, which is why the image was put in the cache before the box was made.
    CCNode* panel = content->getChildByTag(-3);
    ASSERT_NE(nullptr, panel);
    const float base = content->getContentSize().height;
    const float panelHeight = panel->getContentSize().height;
    const float buttonY = WorldOf(b->findPart(MessageLayer::kTagButton1)).y;
    // The box remembers the label's height from before any growth as a whole number, hence the
    // cast.
    EXPECT_EQ(static_cast<int>(base), b->getBaseHeight());
    EXPECT_GT(base, 0.0f);
    EXPECT_EQ("short", TextOf(content));
    // An empty title does not blank the caption; the default one stays.
    EXPECT_EQ("提 示", TextOf(b->findPart(MessageLayer::kTagTitle)));

    b->setLblText(MessageLayer::kTagContent, "一\n二\n三\n四\n五\n六\n七");
    const float grown = content->getContentSize().height - base;
    EXPECT_GT(grown, 0.0f);
    // The panel gains exactly the height the label gained, so the margin around the text stays the
    // same. The y axis points up, so the buttons moving down means subtracting the same amount.
    EXPECT_FLOAT_EQ(panelHeight + grown, panel->getContentSize().height);
    // The button row moves down with the text.
    EXPECT_FLOAT_EQ(buttonY - grown, WorldOf(b->findPart(MessageLayer::kTagButton1)).y);

    b->setLblText(MessageLayer::kTagTitle, "标题");
    EXPECT_EQ("标题", TextOf(b->findPart(MessageLayer::kTagTitle)));

    MessageLayer* other = box(1, "两行\n文字", nullptr);
    CCLabelTTF* otherContent = static_cast<CCLabelTTF*>(other->findPart(MessageLayer::kTagContent));
    // Two lines still fit in the base height, which acts as a minimum: the label and the panel
    // keep the sizes they had with "short".
    EXPECT_FLOAT_EQ(base, otherContent->getContentSize().height);
    EXPECT_FLOAT_EQ(panelHeight, otherContent->getChildByTag(-3)->getContentSize().height);
}

TEST_F(MessageLayerTest, TheBoxTakesEveryTouchOnTheEngineTouchPath) {
    Probe* probe = new Probe();
    probe->init();
    probe->autorelease();
    scene->addChild(probe);
    // Registered as a swallowing delegate that claims every touch, so the probe would count the
    // taps below if the box let any through.
    director->getTouchDispatcher()->addTargetedDelegate(probe, 0, true);
    MessageLayer* b = box(3);
    ASSERT_NE(nullptr, b);
    frame(0.1f);

    // Sends a full touch, began and ended, because a menu item fires on the end. The touch carries
    // view coordinates, whose y axis runs down, so the scene point is converted first.
    auto tap = [&](const CCPoint& at) {
        const CCPoint view = director->convertToUI(at);
        CCTouch* touch = new CCTouch();
        touch->setTouchInfo(0, view.x, view.y);
        CCSet* set = new CCSet();
        set->addObject(touch);
        director->getTouchDispatcher()->touchesBegan(set, nullptr);
        director->getTouchDispatcher()->touchesEnded(set, nullptr);
        set->release();
        touch->release();
    };
    tap(CCPoint(5, 5));  // beside the panel: taken, nothing pressed
    EXPECT_EQ(0, probe->began);
    EXPECT_TRUE(g_answers.empty());
    tap(WorldOf(b->findPart(MessageLayer::kTagButton2)));
    EXPECT_EQ(Answers({"delegate 2"}), g_answers);
    EXPECT_EQ(0, probe->began);

    // Once closed, touches reach the layer beneath again.
    frame(0.1f);
    tap(CCPoint(5, 5));
    // Exactly one: the two taps made while the box was open never reached the probe.
    EXPECT_EQ(1, probe->began);
    // The dispatcher keeps its own reference to a delegate, so the probe has to be taken out by
    // hand.
    director->getTouchDispatcher()->removeDelegate(probe);
}

TEST_F(MessageLayerTest, TheGameTouchWalkHandsTouchesToTheButtonsAndStopsAtTheBox) {
    // The walk starts at the scene, whose flags have to let it go on to the children; otherwise
    // the box would never be offered the event.
    scene->setTouchFlags(kCCNodeTouchChild | kCCNodeTouchPassOn);
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "laid out");
        g_answers.clear();
        MessageLayer* b = box(3, "text", nullptr, plain);
        ASSERT_NE(nullptr, b);
        // Gives back the node that took the event, which is how the test sees where the walk
        // stopped.
        auto send = [&](const CCPoint& at, unsigned int code) {
            return scene->rnDisptchTouchEvent(at, code, nullptr, CCNode::rnDisptchChildrenFirst);
        };
        EXPECT_EQ(b, send(CCPoint(5, 5), kCCTouchEventClick));
        EXPECT_EQ(b, send(CCPoint(5, 5), kCCTouchEventDrag));
        EXPECT_TRUE(g_answers.empty());

        // A press selects the button under it until the leave.
        CCMenuItem* first = static_cast<CCMenuItem*>(b->findPart(MessageLayer::kTagButton1));
        EXPECT_EQ(b, send(WorldOf(first), kCCTouchEventPress));
        EXPECT_TRUE(first->isSelected());
        // Sent straight to the box and not through the walk. The point plays no part: a leave
        // drops the selection wherever it happens.
        b->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventLeave, nullptr);
        EXPECT_FALSE(first->isSelected());

        // The walk names the box as the taker even though a button was pressed. The click closes
        // the box, so first must not be used afterwards.
        EXPECT_EQ(b, send(WorldOf(first), kCCTouchEventClick));
        EXPECT_EQ(Answers({"delegate 1"}), g_answers);

        // The back key closes with the back-key result.
        g_answers.clear();
        b = box(1, "text", nullptr, plain);
        EXPECT_EQ(b, send(CCPointZero, kCCTouchEventKeyBack));
        EXPECT_EQ(Answers({"delegate 1"}), g_answers);
    }
}

TEST_F(MessageLayerTest, NoRunningSceneNoBox) {
    // Throws away the scene SetUp made; TearDown purges once more, which has to be harmless.
    engine_test_support::purgeEngine();
    EXPECT_EQ(nullptr, MessageLayer::create("nowhere", 1, nullptr));
}

// A bundle without layouts or font: the laid-out box cannot be built, the
// plain one still shows its texts (in the engine's own font) and buttons.
TEST_F(MessageLayerTest, APlainBoxNeedsNoFileOfTheBundle) {
    // mkdtemp writes the final name into this array and returns a pointer to it, so it must be
    // writable and outlive empty.
    char pattern[] = "/tmp/messagelayer_empty_XXXXXX";
    const char* empty = ::mkdtemp(pattern);
    ASSERT_NE(nullptr, empty);
    CCFileUtils::sharedFileUtils()->setBundleRoot(empty);
    // Without this a font already loaded from the real bundle could still be used, and the test
    // would not see the engine's own.
    CCImage::purgeFontCached();
    EXPECT_EQ(nullptr, MessageLayer::create("text", 3, nullptr));

    MessageLayer* b = MessageLayer::createPlain("Disk full", 3, "Title");
    ASSERT_NE(nullptr, b);
    CCNode* content = b->findPart(MessageLayer::kTagContent);
    EXPECT_EQ("Disk full", TextOf(content));
    EXPECT_EQ("Title", TextOf(b->findPart(MessageLayer::kTagTitle)));
    // A size above zero shows that the text was really drawn with the replacement font; the string
    // alone would match without any glyphs.
    EXPECT_GT(content->getContentSize().width, 0.0f);
    EXPECT_GT(content->getContentSize().height, 0.0f);
    EXPECT_EQ("OK", CaptionOf(b->findPart(MessageLayer::kTagButton1)));
    EXPECT_EQ("Cancel", CaptionOf(b->findPart(MessageLayer::kTagButton2)));
    std::filesystem::remove_all(empty);
}

// The box of a damaged bundle names the file and can only end the game; its
// texts are ASCII when the bundle's font is gone.
TEST_F(MessageLayerTest, ADamagedFileBoxNamesTheFileAndEndsTheGame) {
    struct Case {
        const char* name;
        bool bundleFont;
        const char* title;
        const char* quit;
    };
    const Case cases[] = {
        {"with the bundle's font", true, "错误", "退出游戏"},
        {"without it", false, "Error", "Quit"},
    };
    char pattern[] = "/tmp/messagelayer_nofont_XXXXXX";
    const char* empty = ::mkdtemp(pattern);
    ASSERT_NE(nullptr, empty);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an engine of its own because the click below ends the director. Calling
        // SetUp over the one gtest already ran is fine, since it purges first.
        SetUp();
        if (!c.bundleFont) {
            CCFileUtils::sharedFileUtils()->setBundleRoot(empty);
            CCImage::purgeFontCached();
        }
        scene->setTouchFlags(kCCNodeTouchChild | kCCNodeTouchPassOn);
        MessageLayer* b = MessageLayer::createForDamagedFile("ui/config/ui_config_login.xml");
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(scene, b->getParent());
        const std::string text = TextOf(b->findPart(MessageLayer::kTagContent));
        // The line break is part of the search: the file name must start a line of its own.
        EXPECT_NE(std::string::npos, text.find("\nui/config/ui_config_login.xml")) << text;
        EXPECT_EQ(c.title, TextOf(b->findPart(MessageLayer::kTagTitle)));
        EXPECT_EQ(c.quit, CaptionOf(b->findPart(MessageLayer::kTagButton1)));
        EXPECT_EQ(nullptr, b->findPart(MessageLayer::kTagButton2));

        // A click on the one button ends the director on the next frame.
        CCNode* quit = b->findPart(MessageLayer::kTagButton1);
        scene->rnDisptchTouchEvent(WorldOf(quit), kCCTouchEventClick, nullptr,
                                   CCNode::rnDisptchChildrenFirst);
        frame(0.1f);
        // The click only asks for the end and the next loop carries it out. The fixture's director
        // and scene pointers are stale from here until SetUp fetches new ones.
        EXPECT_FALSE(CCDirector::hasSharedDirector());
        TearDown();
    }
    std::filesystem::remove_all(empty);

    // With nothing running, a scene of its own holds the box.
    SetUp();
    CCScene* own = MessageLayer::createDamagedFileScene("font/default.ttf");
    ASSERT_NE(nullptr, own);
    MessageLayer* b = dynamic_cast<MessageLayer*>(own->getChildByTag(MessageLayer::kBoxTag));
    ASSERT_NE(nullptr, b);
    EXPECT_NE(std::string::npos, TextOf(b->findPart(MessageLayer::kTagContent)).find("font/default.ttf"));
    // This scene comes ready for the game's touch walk, while the tests have to set the flags on
    // their own scenes.
    EXPECT_TRUE(own->getTouchFlags() & kCCNodeTouchChild);
}

TEST_F(MessageLayerTest, ALayoutWithoutMenuOrContentIsShownButNotConfigured) {
    struct Case {
        const char* path;
        const char* logged;
    };
    const Case cases[] = {
        {"ui/config/ui_config_message_no_menu.xml",
         "MessageLayer initBaseController failed : cannot find menu by tag[9010]"},
        {"ui/config/ui_config_message_no_content.xml",
         "MessageLayer initBaseController failed : cannot find pContent by tag[9002]"},
    };
    CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
    for (const Case& c : cases) {
        g_log.clear();
        // Made through the layout manager and not through create, so that the layer stays in hand
        // after init has refused it.
        MessageLayer* b =
            Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<MessageLayer>(c.path, scene);
        ASSERT_NE(nullptr, b) << c.path;
        EXPECT_FALSE(b->init("text", 3, "title")) << c.path;
        EXPECT_TRUE(Logged(c.logged)) << c.path;
        // Nothing else was done: no texts, no touches taken, no back key.
        EXPECT_NE(MessageLayer::kBoxTouchFlags, b->getTouchFlags());
        // The part is missing in one of the two layouts, so it is checked only where it exists. It
        // must still hold the layout's text, not the one passed to init.
        if (CCNode* content = b->findPart(MessageLayer::kTagContent)) {
            EXPECT_EQ(" ", TextOf(content));
        }
        if (CCNode* title = b->findPart(MessageLayer::kTagTitle)) {
            EXPECT_EQ("标题", TextOf(title));
        }
        b->removeFromParentAndCleanup(true);
    }
}

// ---- the value box ----

TEST_F(MessageLayerTest, TheSwitchAddsItsBitWhenVisibleAndOff) {
    struct Case {
        bool on;
        bool visible;
        int tag;
        unsigned int value;
    };
    // The switch adds 0x40 only when it is both visible and off: the first button then gives 0x40
    // + 1 = 0x41, reported as 65. Hidden and off gives plain 1.
    const Case cases[] = {
        {true, true, MessageLayer::kTagButton1, 0x1},   {false, true, MessageLayer::kTagButton1, 0x41},
        {false, true, MessageLayer::kTagButton2, 0x42}, {true, true, MessageLayer::kTagButton2, 0x2},
        {false, false, MessageLayer::kTagButton1, 0x1},
    };
    for (const Case& c : cases) {
        g_answers.clear();
        MessageWithValueLayer* b = MessageWithValueLayer::create(
            "花费100元宝？", Tessarine::ValueIconShow_Gold, 100, nullptr, false);
        ASSERT_NE(nullptr, b);
        recordDelegate(b);
        Tessarine::CheckBoxButton* check =
            dynamic_cast<Tessarine::CheckBoxButton*>(b->findPart(MessageLayer::kTagSwitch));
        ASSERT_NE(nullptr, check);
        EXPECT_TRUE(check->getChecked()) << "the switch starts on";
        b->setSwitchCheckState(c.on);
        check->setVisible(c.visible);
        // Closes the box, which is why every case builds a new one.
        b->defaultCallback(b->findPart(c.tag));
        EXPECT_EQ(Answers({"delegate " + std::to_string(c.value)}), g_answers) << c.on << c.visible << c.tag;
    }

    // A touch on the switch goes through the box's menu and turns it off.
    MessageWithValueLayer* b =
        MessageWithValueLayer::create("花费100元宝？", Tessarine::ValueIconShow_Gold, 100, nullptr, false);
    Tessarine::CheckBoxButton* check =
        static_cast<Tessarine::CheckBoxButton*>(b->findPart(MessageLayer::kTagSwitch));
    g_log.clear();
    scene->setTouchFlags(kCCNodeTouchChild | kCCNodeTouchPassOn);
    scene->rnDisptchTouchEvent(WorldOf(check), kCCTouchEventClick, nullptr, CCNode::rnDisptchChildrenFirst);
    EXPECT_FALSE(check->getChecked());
    EXPECT_TRUE(Logged("check state=[0]"));
}

TEST_F(MessageLayerTest, ValueBoxShowsTheAmountWithItsIconAndRefusesIconsBeyondTheList) {
    struct Case {
        unsigned int icon;
        bool okOnly;
        bool made;
    };
    // 22 is the last icon accepted and 23 the first refused. 0xFFFFFFFF is refused too and is
    // logged as -1, because the message prints the icon as a signed number.
    const Case cases[] = {
        {1, false, true}, {22, true, true}, {23, false, false}, {0xFFFFFFFFu, false, false}};
    for (const Case& c : cases) {
        g_log.clear();
        MessageWithValueLayer* b = MessageWithValueLayer::create(
            "花费12345元宝？", static_cast<Tessarine::ValueIconShow>(c.icon), 12345, "购买", c.okOnly);
        EXPECT_EQ(c.made, b != nullptr) << c.icon;
        if (!b) {
            EXPECT_TRUE(Logged("MessageWithValueLayer::create invalid valueIcon[" +
                               std::to_string(static_cast<int>(c.icon)) + "]"));
            continue;
        }
        EXPECT_EQ(scene, b->getParent());
        EXPECT_EQ("花费12345元宝？", TextOf(b->findPart(MessageLayer::kTagContent)));
        EXPECT_EQ("购买", TextOf(b->findPart(MessageLayer::kTagTitle)));
        Tessarine::IconValueCtl* value =
            dynamic_cast<Tessarine::IconValueCtl*>(b->findPart(MessageLayer::kTagValue));
        ASSERT_NE(nullptr, value);
        EXPECT_EQ(static_cast<Tessarine::ValueIconShow>(c.icon), value->valueClassify);
        EXPECT_EQ(12345, value->value);
        // The expected text comes from the same conversion the game uses, so a change of number
        // format does not break this test.
        EXPECT_EQ(std::string(Tessarine::MoneyConvert(12345).c_str()), TextOf(value->valueLabel));
        EXPECT_EQ("确定", CaptionOf(b->findPart(MessageLayer::kTagButton1)));
        // With okOnly the box behaves like mask 1: the second button is removed and the back key
        // answers 1 instead of 2.
        if (c.okOnly) {
            EXPECT_EQ(nullptr, b->findPart(MessageLayer::kTagButton2));
            EXPECT_EQ(1u, b->getBackKeyResult());
        } else {
            EXPECT_EQ("取消", CaptionOf(b->findPart(MessageLayer::kTagButton2)));
            EXPECT_EQ(2u, b->getBackKeyResult());
        }
        b->removeFromParentAndCleanup(true);
    }
}

// ---------------------------------------------------------------------------
// What the player sees

class MessageLayerRender : public ::testing::Test {
protected:
    // The shared toast goes first, while the renderer is still running; the caches are emptied
    // after it has stopped.
    void TearDown() override {
        Tessarine::TipInfoLayer::purgeData();
        renderer.stop();
        Tessarine::UIXMLMgr::purgeData();
        CCFileUtils::purgeFileUtils();
        CCImage::purgeFontCached();
    }
    render_test_support::OffscreenRenderer renderer;
};

TEST_F(MessageLayerRender, AToastOverAMessageBox) {
    ASSERT_TRUE(renderer.start(1280, 720, 1280, 720)) << "no offscreen GL context";
    Tessarine::UIXMLMgr::purgeData();
    CCImage::purgeFontCached();
    CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
    // A fairly strong green, so that the shade, the panel and the toast can each be told from it
    // by the green channel.
    const ccColor4B background = ccc4(40, 90, 60, 255);
    CCScene* scene = CCScene::create();
    scene->addChild(CCLayerColor::create(background, 1280, 720));
    CCDirector::sharedDirector()->runWithScene(scene);
    renderer.runFrames(1);

    ASSERT_NE(nullptr, Tessarine::TipInfoLayer::create("网络连接中，请稍候……", 3, false));
    MessageLayer* box = MessageLayer::create("确定要离开游戏吗？\n未保存的进度将会丢失。", 3, "提示");
    ASSERT_NE(nullptr, box);
    box->setBtnText(2, "离开", 10.0f, nullptr);
    // The pictures load in the background; a few frames bring them.
    for (int i = 0; i < 200 && !box->findPart(MessageLayer::kTagContent)->getChildByTag(-3); ++i)
        renderer.runFrames(1);
    // The loop above ends as soon as the picture is attached; these frames get it drawn before the
    // pixels are read.
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MessageLayer", "toast_and_message_box"));

    // The shade darkens the scene beside the panel.
    const ccColor4B corner = renderer.pixelAtPoint(4, 4);
    // Between 20 and 90 in green: darkened by the shade, yet with the scene still showing through.
    EXPECT_LT(corner.g, background.g);
    EXPECT_GT(corner.g, 20);
    // The panel (dark violet) under the text, left of the lines.
    const ccColor4B panel = renderer.pixelAtPoint(350, 400);
    EXPECT_LT(panel.g, 60);
    EXPECT_GT(panel.b, panel.g);
    // The first button's gold and the second's grey.
    const CCPoint first = WorldOf(box->findPart(MessageLayer::kTagButton1));
    // 80 to the left of the button's point, to hit its picture and not the caption.
    const ccColor4B gold = renderer.pixelAtPoint(first.x - 80, first.y);
    EXPECT_GT(gold.r, 150);
    EXPECT_GT(gold.r, gold.b + 60);
    // The toast's dark strip is above the panel.
    const ccColor4B strip = renderer.pixelAtPoint(300, 720 - 110 - 20);
    EXPECT_LT(strip.g, corner.g);
    // Light text on the panel's content rows.
    int light = 0;
    // Covers 520 by 110 points, 57200 in all. Over 200 light ones is a low bar that proves there
    // is text without depending on the exact glyphs.
    for (int x = 380; x < 900; ++x) {
        for (int y = 360; y < 470; ++y) {
            const ccColor4B p = renderer.pixelAtPoint(static_cast<float>(x), static_cast<float>(y));
            if (p.r > 180 && p.g > 180 && p.b > 180) ++light;
        }
    }
    EXPECT_GT(light, 200);
}

}  // namespace messagelayer_test
