// The message box: buttons by mask, the back key, the reported value through
// the close delegate and the member callback, the countdown on the stepped
// clock, growing text, modality on both touch paths; and a screenshot of a
// toast with a message box.

#include "ui/screens/entry/MessageLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/screens/entry/TipInfoLayer.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSet.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/CCTouch.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "engine/RenderTestSupport.h"

using Tessarine::MessageLayer;
using namespace cocos2d;

namespace messagelayer_test {

const char* const kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

std::vector<std::string> g_answers;

// Takes the box's answer through a member callback.
class Receiver : public CCObject {
public:
    void onAnswer(unsigned int value) { g_answers.push_back("callback " + std::to_string(value)); }
};

// A layer beneath the box that records the touches it is offered.
class Probe : public CCLayer {
public:
    bool ccTouchBegan(CCTouch*, CCEvent*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class MessageLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        CCClock::useSteppedTime();
        CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kCjkFont);
        director = CCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        scene = CCScene::create();
        scene->setTouchFlags(kCCNodeTouchChild | kCCNodeTouchPassOn);
        director->runWithScene(scene);
        frame(0.0f);
        g_answers.clear();
    }
    void TearDown() override {
        engine_test_support::purgeEngine();
        CCImage::purgeFontCached();
        CCClock::useRealTime();
    }
    void frame(float seconds) {
        CCClock::advance(seconds);
        director->mainLoop();
    }
    MessageLayer* box(unsigned int mask, const char* text = "text", const char* title = nullptr) {
        MessageLayer* b = MessageLayer::create(text, mask, title);
        if (b) b->m_CloseDelegate = [](unsigned int v) { g_answers.push_back("delegate " + std::to_string(v)); };
        return b;
    }
    // The window point of a part's centre.
    static CCPoint centreOf(CCNode* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    image_test_support::TempBundle bundle;
    CCDirector* director = nullptr;
    CCScene* scene = nullptr;
};

typedef std::vector<std::string> Answers;

TEST_F(MessageLayerTest, ButtonsFollowTheMaskAndTheBackKeyReportsItsType) {
    struct Case {
        unsigned int mask;
        bool first;   // button 9003 still there and visible
        bool second;  // button 9004
        unsigned int back;
    };
    const Case cases[] = {{1, true, false, 1}, {2, false, true, 2}, {3, true, true, 2}, {0, false, false, 2}};
    const float centre = director->getWinSize().width / 2;
    for (const Case& c : cases) {
        g_answers.clear();
        MessageLayer* b = box(c.mask);
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(scene, b->getParent());
        CCNode* first = b->findPart(MessageLayer::kTagButton1);
        CCNode* second = b->findPart(MessageLayer::kTagButton2);
        EXPECT_EQ(c.first, first && first->isVisible()) << c.mask;
        EXPECT_EQ(c.second, second && second->isVisible()) << c.mask;
        // A lone button loses the other one and is centred; mask 0 removes none.
        switch (c.mask) {
            case 1:
                EXPECT_EQ(nullptr, second);
                EXPECT_FLOAT_EQ(centre, centreOf(first).x);
                break;
            case 2:
                EXPECT_EQ(nullptr, first);
                EXPECT_FLOAT_EQ(centre, centreOf(second).x);
                break;
            case 3:
                EXPECT_LT(centreOf(first).x, centreOf(second).x);
                break;
            default:
                EXPECT_TRUE(first && second);
                break;
        }
        EXPECT_EQ(c.back, b->getBackKeyResult());
        b->keyBackClicked();
        EXPECT_EQ(Answers({"delegate " + std::to_string(c.back)}), g_answers) << c.mask;
        EXPECT_EQ(nullptr, scene->getChildByTag(MessageLayer::kBoxTag));
    }
}

TEST_F(MessageLayerTest, PressReportsToTheDelegateThenTheCallback) {
    Receiver* receiver = new Receiver();
    const unsigned int references = receiver->retainCount();
    MessageLayer* b = box(3);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(b, b->setMessageCallback(receiver, static_cast<MessageLayer::SEL_MessageCallback>(&Receiver::onAnswer)));
    EXPECT_EQ(references + 1, receiver->retainCount());
    b->defaultCallback(b->findPart(MessageLayer::kTagButton1));
    EXPECT_EQ(Answers({"delegate 1", "callback 1"}), g_answers);
    EXPECT_EQ(references, receiver->retainCount());
    EXPECT_EQ(nullptr, scene->getChildByTag(MessageLayer::kBoxTag));

    // A box that goes with its scene lets go of its target too.
    b = box(3);
    b->setMessageCallback(receiver, static_cast<MessageLayer::SEL_MessageCallback>(&Receiver::onAnswer));
    director->replaceScene(CCScene::create());
    frame(0.1f);
    frame(0.1f);
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(references, receiver->retainCount());
    receiver->release();
}

TEST_F(MessageLayerTest, CountdownPressesTheButtonWhenTimeIsUp) {
    MessageLayer* b = box(3);
    ASSERT_NE(nullptr, b);
    CCLabelTTF* countdown = dynamic_cast<CCLabelTTF*>(b->findPart(MessageLayer::kTagCountdown));
    ASSERT_NE(nullptr, countdown);
    EXPECT_FALSE(countdown->isVisible());
    EXPECT_EQ(b, b->setBtnText(1, "选择服务器", 30.0f, nullptr));
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_STREQ("选择服务器",
                 static_cast<CCLabelTTF*>(static_cast<CCMenuItemLabel*>(b->findPart(MessageLayer::kTagButton1))->getLabel())
                     ->getString());
    frame(0.1f);
    EXPECT_STREQ("30s 后将自动选择服务器", countdown->getString());
    for (int i = 0; i < 100; ++i) frame(0.1f);
    EXPECT_STREQ("20s 后将自动选择服务器", countdown->getString());
    EXPECT_TRUE(g_answers.empty());
    for (int i = 0; i < 250 && scene->getChildByTag(MessageLayer::kBoxTag); ++i) frame(0.1f);
    EXPECT_EQ(Answers({"delegate 129"}), g_answers);  // 0x81
}

TEST_F(MessageLayerTest, LongTextGrowsTheContentShortTextAndEmptyTitleLeaveThemAlone) {
    MessageLayer* b = box(1, "short", "");
    ASSERT_NE(nullptr, b);
    CCLabelTTF* content = static_cast<CCLabelTTF*>(b->findPart(MessageLayer::kTagContent));
    CCLabelTTF* title = static_cast<CCLabelTTF*>(b->findPart(MessageLayer::kTagTitle));
    const float base = content->getDimensions().height;
    EXPECT_GT(base, 0.0f);
    EXPECT_STREQ("提 示", title->getString());
    b->setLblText(MessageLayer::kTagContent, "一\n二\n三\n四\n五\n六\n七");
    EXPECT_GT(content->getDimensions().height, base);
    b->setLblText(MessageLayer::kTagTitle, "标题");
    EXPECT_STREQ("标题", title->getString());

    MessageLayer* other = box(1, "short again", nullptr);
    EXPECT_EQ(base, static_cast<CCLabelTTF*>(other->findPart(MessageLayer::kTagContent))->getDimensions().height);
}

TEST_F(MessageLayerTest, TheBoxTakesEveryTouchOnTheEngineTouchPath) {
    Probe* probe = new Probe();
    probe->init();
    probe->autorelease();
    scene->addChild(probe);
    director->getTouchDispatcher()->addTargetedDelegate(probe, 0, true);
    MessageLayer* b = box(3);
    ASSERT_NE(nullptr, b);
    frame(0.1f);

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
    tap(centreOf(b->findPart(MessageLayer::kTagButton2)));
    EXPECT_EQ(Answers({"delegate 2"}), g_answers);
    EXPECT_EQ(0, probe->began);

    // Once closed, touches reach the layer beneath again.
    frame(0.1f);
    tap(CCPoint(5, 5));
    EXPECT_EQ(1, probe->began);
    director->getTouchDispatcher()->removeDelegate(probe);
}

TEST_F(MessageLayerTest, TheGameTouchWalkPressesButtonsAndStopsAtTheBox) {
    MessageLayer* b = box(3);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(b, scene->rnDisptchTouchEvent(CCPoint(5, 5), kCCTouchEventClick, nullptr,
                                            CCNode::rnDisptchChildrenFirst));
    EXPECT_TRUE(g_answers.empty());
    CCNode* first = b->findPart(MessageLayer::kTagButton1);
    EXPECT_EQ(first, scene->rnDisptchTouchEvent(centreOf(first), kCCTouchEventClick, nullptr,
                                                CCNode::rnDisptchChildrenFirst));
    EXPECT_EQ(Answers({"delegate 1"}), g_answers);

    // The back key closes with the back-key result.
    g_answers.clear();
    b = box(1);
    EXPECT_EQ(b, scene->rnDisptchTouchEvent(CCPointZero, kCCTouchEventKeyBack, nullptr,
                                            CCNode::rnDisptchChildrenFirst));
    EXPECT_EQ(Answers({"delegate 1"}), g_answers);
}

TEST_F(MessageLayerTest, NoRunningSceneNoBox) {
    engine_test_support::purgeEngine();
    EXPECT_EQ(nullptr, MessageLayer::create("nowhere", 1, nullptr));
}

// ---------------------------------------------------------------------------
// What the player sees

class AppCorePopupsRender : public ::testing::Test {
protected:
    void TearDown() override {
        Tessarine::TipInfoLayer::purgeData();
        renderer.stop();
        CCImage::purgeFontCached();
    }
    image_test_support::TempBundle bundle;
    render_test_support::OffscreenRenderer renderer;
};

TEST_F(AppCorePopupsRender, AToastOverAMessageBox) {
    ASSERT_TRUE(renderer.start(1280, 720, 1280, 720)) << "no offscreen GL context";
    CCImage::purgeFontCached();
    bundle.link("font/default.ttf", kCjkFont);
    const ccColor4B background = ccc4(40, 90, 60, 255);
    CCScene* scene = CCScene::create();
    scene->addChild(CCLayerColor::create(background, 1280, 720));
    CCDirector::sharedDirector()->runWithScene(scene);
    renderer.runFrames(1);

    ASSERT_NE(nullptr, Tessarine::TipInfoLayer::create("网络连接中，请稍候……", 3, false));
    MessageLayer* box = MessageLayer::create("确定要离开游戏吗？\n未保存的进度将会丢失。", 3, "提示");
    ASSERT_NE(nullptr, box);
    box->setBtnText(2, "离开", 10.0f, nullptr);
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("AppCorePopups", "toast_and_message_box"));

    // The shade darkens the scene; the panel in the middle is darker still;
    // the toast's panel sits above it.
    const ccColor4B corner = renderer.pixelAtPoint(4, 4);
    EXPECT_LT(corner.g, background.g);
    EXPECT_GT(corner.g, 20);
    const ccColor4B panel = renderer.pixelAtPoint(400, 360);
    EXPECT_LT(panel.g, corner.g);
    EXPECT_LT(panel.r, 60);
    const ccColor4B toast = renderer.pixelAtPoint(470, 720 * 0.8f - 6);
    EXPECT_LT(toast.g, corner.g);
    // Some text is drawn on the panel (light pixels along the content row).
    int light = 0;
    for (int x = 340; x < 940; ++x) {
        for (int y = 300; y < 420; ++y) {
            const ccColor4B p = renderer.pixelAtPoint(static_cast<float>(x), static_cast<float>(y));
            if (p.r > 150 && p.g > 150 && p.b > 150) ++light;
        }
    }
    EXPECT_GT(light, 200);
}

}  // namespace messagelayer_test
