// Menus and menu items: native touch events on items, the click sound hook,
// layout of a row or column, the engine touch path through the director's
// touch dispatcher, the label item's press zoom and the sprite item's images.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ImageTestSupport.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCMenu.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSet.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/CCTouch.h"
#include "cocos2d/CCTouchDispatcher.h"

using namespace cocos2d;

namespace ccmenu_test {

typedef std::vector<std::string> Log;

// Shared by the sound hook (a plain function) and the items of a test.
Log* g_menuLog = nullptr;

// Matches the player's plain function type, so it can reach the log only through the global
// pointer.
void recordClickSound(const char* file) {
    if (g_menuLog) g_menuLog->push_back(std::string("sound ") + file);
}

// The bound handler: records the sender's name.
struct Receiver : CCObject {
    void onClick(CCObject* sender) {
        CCNode* node = dynamic_cast<CCNode*>(sender);
        // The tag identifies the sender: tag 7 gives "handler 7". A sender that is no node gives
        // -1.
        if (g_menuLog) g_menuLog->push_back("handler " + std::to_string(node ? node->getTag() : -1));
        senders.push_back(sender);
    }
    // Kept without a reference, for counting and comparing pointers only.
    std::vector<CCObject*> senders;
};

// An item that logs its state changes as "sel A", "unsel A", "act A".
struct LogItem : CCMenuItem {
    // The item is handed to the autorelease pool, so a caller owns nothing and must add it to a
    // parent to keep it.
    static LogItem* make(const std::string& name, Receiver* receiver, float w = 100, float h = 40) {
        LogItem* item = new LogItem();
        item->name = name;
        item->initWithTarget(receiver, menu_selector(Receiver::onClick));
        item->setContentSize(CCSize(w, h));
        item->autorelease();
        return item;
    }
    void selected() override {
        // Logged before the base call, so whatever the base class sets off, such as a sound or the
        // handler, comes later in the log.
        if (g_menuLog) g_menuLog->push_back("sel " + name);
        CCMenuItem::selected();
    }
    void unselected() override {
        if (g_menuLog) g_menuLog->push_back("unsel " + name);
        CCMenuItem::unselected();
    }
    void activate() override {
        // The base class is what ignores a disabled item, so the check is repeated here; otherwise
        // the log would show an activation that had no effect.
        if (g_menuLog && isEnabled()) g_menuLog->push_back("act " + name);
        CCMenuItem::activate();
    }
    std::string name;
};

// A text node without fonts: 10 points per character, 20 high.
struct StubLabel : CCNode, CCLabelProtocol, CCRGBAProtocol {
    static StubLabel* make(const char* text) {
        StubLabel* label = new StubLabel();
        label->init();
        label->setString(text);
        label->autorelease();
        return label;
    }
    void setString(const char* s) override {
        text = s ? s : "";
        // The size follows the text at once: "Go" is 20 wide and "Start" 50. Null is stored as an
        // empty string and gives width 0.
        setContentSize(CCSize(10.0f * static_cast<float>(text.size()), 20));
    }
    const char* getString() override { return text.c_str(); }
    void setColor(const ccColor3B& c) override { color = c; }
    const ccColor3B& getColor() override { return color; }
    GLubyte getOpacity() override { return opacity; }
    void setOpacity(GLubyte o) override { opacity = o; }
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }

    std::string text;
    ccColor3B color = ccWHITE;
    GLubyte opacity = 255;
};

// A sized sprite without a texture.
CCSprite* sizedSprite(float w, float h) {
    CCSprite* sprite = CCSprite::create();
    sprite->setContentSize(CCSize(w, h));
    return sprite;
}

bool sameColor(const ccColor3B& a, const ccColor3B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// A running scene on a 1280 x 720 view (GL y up = 720 - view y), the stepped
// clock, and the sound hook recording into the log.
class CCMenuFixture : public ::testing::Test {
protected:
    // The clock, the log and the sound hook are in place before the engine runs. The view must be
    // set before the scene starts, and the receiver must exist before any item is made.
    void SetUp() override {
        // Time moves only when a test advances it, so the zoom tests do not depend on the speed of
        // the machine.
        engine_test_support::useSteppedClock();
        g_menuLog = &log;
        CCMenuItem::setClickSoundPlayer(recordClickSound);
        receiver = new Receiver();
        CCEGLView::setBackend(kCCViewBackendNone, 1280, 720);
        CCDirector* director = CCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        // The design size equals the view size, so one point is one pixel and touch positions need
        // no scaling.
        CCEGLView::sharedOpenGLView()->setDesignResolutionSize(1280, 720, kResolutionShowAll);
        scene = CCScene::create();
        director->runWithScene(scene);
        // The first frame makes the scene the running one, so nodes that tests add later enter a
        // live scene.
        director->mainLoop();
    }
    void TearDown() override {
        // Still set when a test began a touch and never ended it.
        CC_SAFE_RELEASE_NULL(touch);
        CCMenuItem::setClickSoundPlayer(nullptr);
        // Nodes are torn down while the receiver and the log still exist, because items hold the
        // receiver as their target and a menu leaving the scene may unselect an item, which writes
        // to the log.
        engine_test_support::purgeEngine();
        CCTextureCache::purgeSharedTextureCache();
        CCPoolManager::sharedPoolManager()->pop();
        receiver->release();
        // Cleared only after the nodes are gone; the log itself is a member and lives on until the
        // fixture is destroyed.
        g_menuLog = nullptr;
        engine_test_support::restoreClock();
    }

    // Frames of dt seconds for a total of about seconds.
    void runFor(double seconds, double dt = 0.025) {
        // A total of 0.05 gives two frames, at t = 0 and t = 0.025. For longer totals, rounding in
        // the sum may add one frame, so tests should not rely on an exact count.
        for (double t = 0; t < seconds; t += dt) {
            // The clock moves first, so that each frame sees dt seconds gone by.
            CCClock::advance(dt);
            CCDirector::sharedDirector()->mainLoop();
        }
    }

    // One finger through the director's touch dispatcher, at GL point (x, y).
    void sendTouch(unsigned int phase, float x, float y) {
        // One touch object serves a whole gesture, from began to ended, so that the later phases
        // are matched to the one that was claimed.
        if (!touch) touch = new CCTouch();
        // Touch positions count y from the top and the tests from the bottom: a GL y of 100 is
        // sent as 620.
        touch->setTouchInfo(0, x, 720.0f - y);
        CCSet* set = CCSet::create();
        set->addObject(touch);
        CCEvent* event = new CCEvent();
        CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
        ASSERT_NE(dispatcher, nullptr);
        dispatcher->touches(set, event, phase);
        // The event is owned here, unlike the set, which comes autoreleased from create().
        event->release();
        // The gesture is over, so the next call starts with a fresh touch object.
        if (phase == CCTOUCHENDED || phase == CCTOUCHCANCELLED) CC_SAFE_RELEASE_NULL(touch);
    }

    Log log;
    Receiver* receiver = nullptr;
    CCScene* scene = nullptr;
    CCTouch* touch = nullptr;
};

// ---- construction ----

TEST_F(CCMenuFixture, ItemDefaultsAndRect) {
    CCMenuItem* item = CCMenuItem::create();
    // The low part, 0xE01, is 1 + 512 + 1024 + 2048: the codes that
    // NativeHandlerAnswersFlagsAndCode below expects an item to answer. A menu's flags, checked in
    // the next test, lack them.
    EXPECT_EQ(item->getTouchFlags(), 0x60000E01u);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isSelected());
    EXPECT_STREQ(item->getClickSound(), "");
    item->setContentSize(CCSize(100, 40));
    item->setPosition(CCPoint(200, 50));
    CCRect r = item->rect();
    // The position is the centre of the item: 200 - 100 / 2 = 150 across and 50 - 40 / 2 = 30 up.
    EXPECT_FLOAT_EQ(r.origin.x, 150);
    EXPECT_FLOAT_EQ(r.origin.y, 30);
    EXPECT_FLOAT_EQ(r.size.width, 100);
    EXPECT_FLOAT_EQ(r.size.height, 40);
    item->selected();
    EXPECT_TRUE(item->isSelected());
    item->unselected();
    EXPECT_FALSE(item->isSelected());
}

TEST_F(CCMenuFixture, MenuCreationAddsItemsInOrder) {
    LogItem* a = LogItem::make("A", receiver);
    LogItem* b = LogItem::make("B", receiver);
    // The argument list is variadic and ends at NULL; leaving that out would make the call read
    // past its arguments.
    CCMenu* menu = CCMenu::create(a, b, NULL);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTouchFlags(), 0x60000000u);
    EXPECT_EQ(menu->getChildrenCount(), 2u);
    EXPECT_EQ(a->getParent(), menu);
    // The z order follows the place in the argument list, so later items lie above earlier ones.
    EXPECT_EQ(a->getZOrder(), 0);
    EXPECT_EQ(b->getZOrder(), 1);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_EQ(menu->getTouchPriority(), static_cast<int>(kCCMenuHandlerPriority));
    EXPECT_FLOAT_EQ(menu->getContentSize().width, 1280);
    // The menu sits in the middle of the 1280 x 720 view, and its items are placed relative to
    // that point.
    EXPECT_FLOAT_EQ(menu->getPosition().x, 640);
    EXPECT_FLOAT_EQ(menu->getPosition().y, 360);

    CCArray* items = CCArray::create();
    items->addObject(LogItem::make("C", receiver));
    EXPECT_EQ(CCMenu::createWithArray(items)->getChildrenCount(), 1u);
    EXPECT_EQ(CCMenu::createWithItem(LogItem::make("D", receiver))->getChildrenCount(), 1u);
    EXPECT_EQ(CCMenu::create()->getChildrenCount(), 0u);
}

TEST_F(CCMenuFixture, MenuColourReachesColouredChildren) {
    CCMenuItemSprite* coloured = CCMenuItemSprite::create(sizedSprite(10, 10), nullptr);
    CCMenuItem* plain = CCMenuItem::create();
    CCMenu* menu = CCMenu::create(coloured, plain, NULL);
    // Set after the children were added, so the setter itself has to pass the colour on to them.
    menu->setColor(ccc3(1, 2, 3));
    menu->setOpacity(40);
    EXPECT_TRUE(sameColor(menu->getColor(), ccc3(1, 2, 3)));
    EXPECT_TRUE(sameColor(coloured->getColor(), ccc3(1, 2, 3)));
    EXPECT_EQ(coloured->getOpacity(), 40);
    EXPECT_EQ(menu->getOpacity(), 40);
}

// ---- native touch events ----

struct NativeCase {
    const char* name;
    bool enabled;
    // Sent one after the other to the same point over item A.
    std::vector<unsigned int> codes;
    Log expected;
    // Whether the last code returns item A as its taker; false means that the walk returns null.
    bool lastAccepted;
};

// In the click row, 512 logs "sel A", 2048 logs "unsel A", and 1 logs "act A" and then "handler
// 7", from the tag. The disabled item still takes all three codes but shows no effect, while code
// 4 is taken by nobody.
const NativeCase kNativeCases[] = {
    {"PressHighlights", true, {512}, {"sel A"}, true},
    {"LeaveUnhighlights", true, {512, 2048}, {"sel A", "unsel A"}, true},
    {"ClickActivates", true, {512, 2048, 1}, {"sel A", "unsel A", "act A", "handler 7"}, true},
    {"ReservedBitAcceptedWithoutEffect", true, {1024}, {}, true},
    {"DisabledNeitherHighlightsNorActivates", false, {512, 2048, 1}, {}, true},
    {"DragIsNotWanted", true, {4}, {}, false},
};

class CCMenuNativeTest : public CCMenuFixture, public ::testing::WithParamInterface<NativeCase> {};

TEST_P(CCMenuNativeTest, EventsOnAnItemUnderTheWalk) {
    const NativeCase& c = GetParam();
    // Both walk orders must give the same result here, since neither the root nor the menu takes
    // the event before the item.
    for (CCNode::rnDisptchTouchMethod method : {CCNode::rnDisptchChildrenFirst, CCNode::rnDisptchNodeFirst}) {
        SCOPED_TRACE(method == CCNode::rnDisptchChildrenFirst ? "children first" : "node first");
        log.clear();
        CCNode* root = CCNode::create();
        // The plain root is given the flag that lets the walk go on to its children; a menu has
        // its own flags from creation.
        root->setTouchFlags(kCCNodeTouchPassOn);
        CCMenu* menu = CCMenu::create();
        // With the menu at the origin, item positions can be read as root coordinates. A covers
        // 150 to 250 across and 80 to 120 up, so (210, 110) hits it and misses B, which starts at
        // 350.
        menu->setPosition(CCPointZero);
        root->addChild(menu);
        LogItem* a = LogItem::make("A", receiver);
        a->setTag(7);
        a->setPosition(CCPoint(200, 100));
        a->setEnabled(c.enabled);
        // B is never hit; an event sent to the wrong item would show up in the log with its name.
        LogItem* b = LogItem::make("B", receiver);
        b->setPosition(CCPoint(400, 100));
        menu->addChild(a);
        menu->addChild(b);

        CCNode* last = nullptr;
        for (unsigned int code : c.codes)
            last = root->rnDisptchTouchEvent(CCPoint(210, 110), code, nullptr, method);
        // Each round of the loop above overwrites last, so only the answer to the final code is
        // compared.
        EXPECT_EQ(last, c.lastAccepted ? a : nullptr);
        EXPECT_EQ(log, c.expected);
        // Only the disabled item must end up unselected; an enabled one may rightly still be
        // pressed, as after the single 512.
        EXPECT_FALSE(a->isSelected() && !c.enabled);

        // Nothing under the point: no item is touched.
        log.clear();
        EXPECT_EQ(root->rnDisptchTouchEvent(CCPoint(600, 600), 512, nullptr, method), nullptr);
        EXPECT_TRUE(log.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, CCMenuNativeTest, ::testing::ValuesIn(kNativeCases),
                         [](const ::testing::TestParamInfo<NativeCase>& info) { return info.param.name; });

TEST_F(CCMenuFixture, NativeHandlerAnswersFlagsAndCode) {
    CCMenuItem* item = CCMenuItem::create(receiver, menu_selector(Receiver::onClick));
    // A wanted code is answered with itself and any other with 0. The answers are the same for a
    // disabled item: enabling decides the effect, not the acceptance.
    struct Case {
        unsigned int code;
        unsigned int answer;
    } cases[] = {{1, 1}, {512, 512}, {2048, 2048}, {1024, 1024}, {2, 0}, {4, 0}, {0x100000, 0}};
    for (bool enabled : {true, false}) {
        item->setEnabled(enabled);
        for (const Case& c : cases)
            EXPECT_EQ(item->rnOnNativeTouchEvent(CCPointZero, c.code, nullptr), c.answer) << c.code;
    }
    // Only the enabled round's click reached the handler.
    EXPECT_EQ(receiver->senders.size(), 1u);
    EXPECT_EQ(receiver->senders[0], item);
}

// ---- click sound ----

struct SoundCase {
    const char* name;
    // Decides whether the item is added to the scene before it is activated.
    bool withParent;
    const char* sound;
    // False takes away the player that SetUp installed.
    bool hook;
    bool enabled;
    Log expected;
};

// The sound needs a parent, a name and a player; if one is lacking, the handler still runs,
// silently. When both happen the sound comes first. A disabled item does neither.
const SoundCase kSoundCases[] = {
    {"PlaysBeforeTheHandler", true, "sound/click.ogg", true, true, {"sound sound/click.ogg", "handler 3"}},
    {"NoParentNoSound", false, "sound/click.ogg", true, true, {"handler 3"}},
    {"EmptySoundNoSound", true, "", true, true, {"handler 3"}},
    {"NullSoundNoSound", true, nullptr, true, true, {"handler 3"}},
    {"NoPlayerSilent", true, "sound/click.ogg", false, true, {"handler 3"}},
    {"DisabledDoesNothing", true, "sound/click.ogg", true, false, {}},
};

class CCMenuSoundTest : public CCMenuFixture, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(CCMenuSoundTest, ActivatePlaysTheClickSound) {
    const SoundCase& c = GetParam();
    CCMenuItem* item = CCMenuItem::create(receiver, menu_selector(Receiver::onClick));
    item->setTag(3);
    item->setClickSound(c.sound);
    item->setEnabled(c.enabled);
    if (c.withParent) scene->addChild(item);
    // SetUp has already installed the recorder, so this case has to take it off again.
    if (!c.hook) CCMenuItem::setClickSoundPlayer(nullptr);
    item->activate();
    EXPECT_EQ(log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CCMenuSoundTest, ::testing::ValuesIn(kSoundCases),
                         [](const ::testing::TestParamInfo<SoundCase>& info) { return info.param.name; });

TEST_F(CCMenuFixture, ClickThroughTheNativeWalkPlaysTheSound) {
    scene->setTouchFlags(kCCNodeTouchPassOn);
    CCMenu* menu = CCMenu::create();
    menu->setPosition(CCPointZero);
    scene->addChild(menu);
    LogItem* a = LogItem::make("A", receiver);
    a->setTag(5);
    a->setPosition(CCPoint(100, 100));
    a->setClickSound("ok.wav");
    menu->addChild(a);
    // Code 1 alone activates the item, with no earlier press, so the log holds no "sel A".
    EXPECT_EQ(scene->rnDisptchTouchEvent(CCPoint(100, 100), 1, nullptr, CCNode::rnDisptchChildrenFirst), a);
    // "act A" comes first because LogItem logs before it calls the base class, which then plays
    // the sound and runs the handler.
    EXPECT_EQ(log, (Log{"act A", "sound ok.wav", "handler 5"}));
}

// ---- layout ----

struct AlignCase {
    const char* name;
    bool vertical;
    float padding;  // < 0: the default padding
    std::vector<CCSize> sizes;
    // Runs parallel to sizes, one scale for each item.
    std::vector<float> scales;
    // The centre of each item, relative to the menu's own position.
    std::vector<CCPoint> expected;
};

// Items are laid out by scaled size and centred as a block. In the second row the heights are 10 *
// 2 = 20 and 30, 50 in all, so the block runs from 25 down to -25 and the centres are 15 and -10.
// The default padding works out as 5: 40 + 20 + 40 + 2 * 5 = 110 puts the first centre at 55 - 20
// = 35. Padding itself is not scaled.
const AlignCase kAlignCases[] = {
    {"VerticalDefaultPadding",
     true,
     -1,
     {{100, 40}, {100, 20}, {100, 40}},
     {1, 1, 1},
     {{0, 35}, {0, 0}, {0, -35}}},
    {"VerticalScaledNoPadding", true, 0, {{50, 10}, {50, 30}}, {2, 1}, {{0, 15}, {0, -10}}},
    {"HorizontalPadding20", false, 20, {{100, 40}, {100, 40}}, {1, 1}, {{-60, 0}, {60, 0}}},
    {"HorizontalDefaultPaddingScaled",
     false,
     -1,
     {{50, 10}, {30, 10}, {50, 10}},
     {1, 2, 1},
     {{-60, 0}, {0, 0}, {60, 0}}},
    {"SingleItemCentred", false, 8, {{70, 10}}, {1}, {{0, 0}}},
    {"SingleItemCentredVertically", true, 8, {{70, 10}}, {3}, {{0, 0}}},
};

class CCMenuAlignTest : public CCMenuFixture, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(CCMenuAlignTest, ItemsCentredOnTheOrigin) {
    const AlignCase& c = GetParam();
    CCMenu* menu = CCMenu::create();
    std::vector<CCMenuItem*> items;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        CCMenuItem* item = CCMenuItem::create();
        item->setContentSize(c.sizes[i]);
        item->setScale(c.scales[i]);
        menu->addChild(item);
        items.push_back(item);
    }
    if (c.vertical) {
        // A negative padding in the table selects the call without an argument, which uses the
        // menu's default.
        if (c.padding < 0)
            menu->alignItemsVertically();
        else
            menu->alignItemsVerticallyWithPadding(c.padding);
    } else {
        if (c.padding < 0)
            menu->alignItemsHorizontally();
        else
            menu->alignItemsHorizontallyWithPadding(c.padding);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_FLOAT_EQ(items[i]->getPosition().x, c.expected[i].x) << i;
        EXPECT_FLOAT_EQ(items[i]->getPosition().y, c.expected[i].y) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CCMenuAlignTest, ::testing::ValuesIn(kAlignCases),
                         [](const ::testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

// ---- engine touch path ----

// A (580, 360) and B (700, 360), each 100 x 40, in a menu under a holder node.
class CCMenuTouchFixture : public CCMenuFixture {
protected:
    // The base SetUp runs first because the scene and the receiver are needed here.
    void SetUp() override {
        CCMenuFixture::SetUp();
        // An extra node between scene and menu, so that a test can hide an ancestor of the menu or
        // take the menu out of its parent.
        holder = CCNode::create();
        scene->addChild(holder);
        a = LogItem::make("A", receiver);
        a->setTag(1);
        b = LogItem::make("B", receiver);
        b->setTag(2);
        menu = CCMenu::create(a, b, NULL);
        // Two items of 100 with 20 between them have centres at -60 and 60, and the menu is at
        // 640: A is at 580, covering 530 to 630, and B at 700, covering 650 to 750.
        menu->alignItemsHorizontallyWithPadding(20);
        holder->addChild(menu);
    }
    CCNode* holder = nullptr;
    CCMenu* menu = nullptr;
    LogItem* a = nullptr;
    LogItem* b = nullptr;
};

// Only x varies; the test sends each step at y = 360, the middle of both items.
struct TouchStep {
    unsigned int phase;
    float x;
};

struct TouchScript {
    const char* name;
    std::vector<TouchStep> steps;
    Log expected;
};

const float kOff = 100;  // left of both items

// Follows one finger. A move from 540 to 620 stays inside A and logs nothing, while a move to 700
// unselects A and selects B, and the release activates B. A release logs "unsel" before "act"; a
// cancel only unselects. A touch that begins at 640 falls in the gap, and one that begins off the
// items stays unclaimed even if it later moves over A.
const TouchScript kTouchScripts[] = {
    {"TapActivates", {{CCTOUCHBEGAN, 580}, {CCTOUCHENDED, 580}}, {"sel A", "unsel A", "act A", "handler 1"}},
    {"MoveWithinKeepsTheItem",
     {{CCTOUCHBEGAN, 540}, {CCTOUCHMOVED, 620}, {CCTOUCHENDED, 620}},
     {"sel A", "unsel A", "act A", "handler 1"}},
    {"MoveToTheOtherItemSwitches",
     {{CCTOUCHBEGAN, 580}, {CCTOUCHMOVED, 700}, {CCTOUCHENDED, 700}},
     {"sel A", "unsel A", "sel B", "unsel B", "act B", "handler 2"}},
    {"MoveOffUnselects",
     {{CCTOUCHBEGAN, 580}, {CCTOUCHMOVED, kOff}, {CCTOUCHENDED, kOff}},
     {"sel A", "unsel A"}},
    {"MoveOffAndBackActivates",
     {{CCTOUCHBEGAN, 580}, {CCTOUCHMOVED, kOff}, {CCTOUCHMOVED, 580}, {CCTOUCHENDED, 580}},
     {"sel A", "unsel A", "sel A", "unsel A", "act A", "handler 1"}},
    {"CancelUnselects", {{CCTOUCHBEGAN, 580}, {CCTOUCHCANCELLED, 580}}, {"sel A", "unsel A"}},
    {"BeginOffItemsIsNotClaimed", {{CCTOUCHBEGAN, kOff}, {CCTOUCHMOVED, 580}, {CCTOUCHENDED, 580}}, {}},
    {"GapBetweenItemsIsNotClaimed", {{CCTOUCHBEGAN, 640}, {CCTOUCHENDED, 640}}, {}},
};

class CCMenuTouchTest : public CCMenuTouchFixture, public ::testing::WithParamInterface<TouchScript> {};

TEST_P(CCMenuTouchTest, Script) {
    for (const TouchStep& step : GetParam().steps) sendTouch(step.phase, step.x, 360);
    EXPECT_EQ(log, GetParam().expected);
    // Each script ends with an ended or cancelled phase, so the menu must be ready for a new
    // touch, with neither item left pressed.
    EXPECT_EQ(menu->getState(), kCCMenuStateWaiting);
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
}

INSTANTIATE_TEST_SUITE_P(Scripts, CCMenuTouchTest, ::testing::ValuesIn(kTouchScripts),
                         [](const ::testing::TestParamInfo<TouchScript>& info) { return info.param.name; });

struct GateCase {
    const char* name;
    // Changes one thing between the touch and item A before the touch is sent.
    std::function<void(CCNode* holder, CCMenu* menu, CCMenuItem* item)> setup;
};

const GateCase kGateCases[] = {
    {"DisabledItem", [](CCNode*, CCMenu*, CCMenuItem* item) { item->setEnabled(false); }},
    {"InvisibleItem", [](CCNode*, CCMenu*, CCMenuItem* item) { item->setVisible(false); }},
    {"DisabledMenu", [](CCNode*, CCMenu* menu, CCMenuItem*) { menu->setEnabled(false); }},
    {"InvisibleMenu", [](CCNode*, CCMenu* menu, CCMenuItem*) { menu->setVisible(false); }},
    {"InvisibleAncestor", [](CCNode* holder, CCMenu*, CCMenuItem*) { holder->setVisible(false); }},
};

class CCMenuGateTest : public CCMenuTouchFixture, public ::testing::WithParamInterface<GateCase> {};

TEST_P(CCMenuGateTest, TouchIsNotTaken) {
    GetParam().setup(holder, menu, a);
    sendTouch(CCTOUCHBEGAN, 580, 360);
    // Checked while the finger is still down; after the end the menu would be waiting whether or
    // not it had taken the touch.
    EXPECT_EQ(menu->getState(), kCCMenuStateWaiting);
    sendTouch(CCTOUCHENDED, 580, 360);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(receiver->senders.empty());
}

INSTANTIATE_TEST_SUITE_P(Gates, CCMenuGateTest, ::testing::ValuesIn(kGateCases),
                         [](const ::testing::TestParamInfo<GateCase>& info) { return info.param.name; });

TEST_F(CCMenuTouchFixture, TopmostOfOverlappingItemsIsTaken) {
    // Both items now cover the same place. B was added second and has the higher z order, so it is
    // the one on top.
    b->setPosition(a->getPosition());
    sendTouch(CCTOUCHBEGAN, 580, 360);
    sendTouch(CCTOUCHENDED, 580, 360);
    EXPECT_EQ(log, (Log{"sel B", "unsel B", "act B", "handler 2"}));
}

TEST_F(CCMenuTouchFixture, OnlyOneTouchIsTrackedAtATime) {
    sendTouch(CCTOUCHBEGAN, 580, 360);
    CCTouch* first = touch;
    // sendTouch makes a new object when the member is null. Setting the first one aside gives the
    // second finger its own touch instead of moving the first.
    touch = nullptr;
    sendTouch(CCTOUCHBEGAN, 700, 360);  // a second finger
    EXPECT_EQ(menu->getSelectedItem(), a);
    // The second finger never sends its end, so its object is released by hand.
    CC_SAFE_RELEASE_NULL(touch);
    // The first touch goes back into the member, so the end below belongs to the finger that the
    // menu is tracking.
    touch = first;
    sendTouch(CCTOUCHENDED, 580, 360);
    EXPECT_EQ(log, (Log{"sel A", "unsel A", "act A", "handler 1"}));
}

TEST_F(CCMenuTouchFixture, LeavingTheSceneCancelsTracking) {
    sendTouch(CCTOUCHBEGAN, 580, 360);
    EXPECT_EQ(menu->getState(), kCCMenuStateTrackingTouch);
    // The parent gives up its reference on removal, and the menu is still read below, so the test
    // holds one of its own.
    menu->retain();
    holder->removeChild(menu);
    EXPECT_EQ(menu->getState(), kCCMenuStateWaiting);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_FALSE(a->isSelected());
    // The menu has left the scene, so this end finds no taker and the log stops at "unsel A", with
    // no activation.
    sendTouch(CCTOUCHENDED, 580, 360);
    EXPECT_EQ(log, (Log{"sel A", "unsel A"}));
    menu->release();
}

TEST_F(CCMenuTouchFixture, ItemRemovedWhilePressedIsNotActivated) {
    sendTouch(CCTOUCHBEGAN, 580, 360);
    // The item is dropped from the selection without being unselected, which is why the log below
    // ends at "sel A". The item may not outlive its removal, so nothing after this line reads it.
    menu->removeChild(a);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    sendTouch(CCTOUCHENDED, 580, 360);
    EXPECT_EQ(log, (Log{"sel A"}));
    EXPECT_TRUE(receiver->senders.empty());

    // The menu takes the next touch.
    sendTouch(CCTOUCHBEGAN, 700, 360);
    sendTouch(CCTOUCHENDED, 700, 360);
    // The tap on B reaches the handler once, so the earlier removal did not leave the menu stuck
    // tracking a touch.
    EXPECT_EQ(receiver->senders.size(), 1u);
}

TEST_F(CCMenuTouchFixture, AllItemsRemovedWhilePressed) {
    sendTouch(CCTOUCHBEGAN, 580, 360);
    menu->removeAllChildren();
    // The end arrives at a menu that has no items left and no selection, and must pass without
    // effect.
    sendTouch(CCTOUCHENDED, 580, 360);
    EXPECT_EQ(log, (Log{"sel A"}));
}

// A swallowing layer that claims every touch.
struct Blocker : CCLayer {
    static Blocker* make(int priority) {
        Blocker* layer = new Blocker();
        layer->init();
        // In this mode each touch goes to ccTouchBegan by itself, where returning true claims it.
        // Mode and priority are set before touches are enabled, so that the layer is registered
        // with them.
        layer->setTouchMode(kCCTouchesOneByOne);
        layer->setTouchPriority(priority);
        layer->setTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    bool ccTouchBegan(CCTouch*, CCEvent*) override {
        ++began;
        return true;
    }
    int began = 0;
};

TEST_F(CCMenuTouchFixture, HandlerPriorityDecidesAgainstOtherLayers) {
    // Lower numbers are served first, so -200 comes before the menu's default priority, and the
    // claimed touch never reaches the menu.
    Blocker* blocker = Blocker::make(-200);
    scene->addChild(blocker);
    sendTouch(CCTOUCHBEGAN, 580, 360);
    sendTouch(CCTOUCHENDED, 580, 360);
    EXPECT_EQ(blocker->began, 1);
    EXPECT_TRUE(log.empty());

    // At -300 the menu comes before the blocker at -200. Its claim swallows the touch, so the
    // blocker's count stays at 1.
    menu->setHandlerPriority(-300);
    EXPECT_EQ(menu->getTouchPriority(), -300);
    sendTouch(CCTOUCHBEGAN, 580, 360);
    sendTouch(CCTOUCHENDED, 580, 360);
    EXPECT_EQ(blocker->began, 1);
    EXPECT_EQ(log, (Log{"sel A", "unsel A", "act A", "handler 1"}));
}

TEST_F(CCMenuTouchFixture, PriorityChangeWhilePressedReleasesTheItem) {
    sendTouch(CCTOUCHBEGAN, 580, 360);
    // The change gives up the touch being tracked: the item is unselected but not activated, and
    // the end that follows does nothing.
    menu->setHandlerPriority(-300);
    EXPECT_EQ(menu->getState(), kCCMenuStateWaiting);
    EXPECT_FALSE(a->isSelected());
    sendTouch(CCTOUCHENDED, 580, 360);
    // A new touch is taken again.
    sendTouch(CCTOUCHBEGAN, 700, 360);
    sendTouch(CCTOUCHENDED, 700, 360);
    EXPECT_EQ(log, (Log{"sel A", "unsel A", "sel B", "unsel B", "act B", "handler 2"}));
}

// ---- label item ----

class CCMenuLabelFixture : public CCMenuFixture {
protected:
    void SetUp() override {
        CCMenuFixture::SetUp();
        // Two characters make a label 20 wide and 20 high.
        label = StubLabel::make("Go");
        item = CCMenuItemLabel::create(label, receiver, menu_selector(Receiver::onClick));
        scene->addChild(item);
    }
    StubLabel* label = nullptr;
    CCMenuItemLabel* item = nullptr;
};

TEST_F(CCMenuLabelFixture, LabelIsAChildAndGivesTheSize) {
    EXPECT_EQ(item->getLabel(), label);
    EXPECT_EQ(label->getParent(), item);
    // With its anchor at the lower left corner, the label covers the item exactly when both have
    // the same size.
    EXPECT_FLOAT_EQ(label->getAnchorPoint().x, 0);
    EXPECT_FLOAT_EQ(item->getContentSize().width, 20);
    // Set through the item and not the label, so that the item can take the new size: five
    // characters give 50.
    item->setString("Start");
    EXPECT_STREQ(label->getString(), "Start");
    EXPECT_FLOAT_EQ(item->getContentSize().width, 50);

    StubLabel* other = StubLabel::make("abc");
    // The old label is detached and the item takes the new label's size, 30 for three characters.
    item->setLabel(other);
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_FLOAT_EQ(item->getContentSize().width, 30);
}

TEST_F(CCMenuLabelFixture, PressZoomsAndReleaseReturns) {
    item->setScale(2.0f);
    item->selected();
    // The zoom runs as a tagged action, so that a later press or release can find it and replace
    // it.
    EXPECT_NE(item->getActionByTag(static_cast<int>(kZoomActionTag)), nullptr);
    runFor(0.3);
    // The press zooms to 1.2 times the scale the item had, not to a fixed 1.2: from 2.0 to 2.4.
    // The 0.3 seconds are enough for the zoom to finish.
    EXPECT_NEAR(item->getScaleX(), 2.4f, 1e-4);
    item->unselected();
    runFor(0.3);
    EXPECT_NEAR(item->getScaleX(), 2.0f, 1e-4);
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
}

TEST_F(CCMenuLabelFixture, PressAgainMidZoomKeepsTheSavedScale) {
    item->selected();
    // Two frames of 0.025, which leaves the zoom partly done.
    runFor(0.05);
    EXPECT_GT(item->getScaleX(), 1.0f);
    item->selected();
    runFor(0.3);
    // The target is still 1.2 times the scale saved at the first press. Saving the scale again in
    // mid-zoom, say at 1.1, would end at 1.32 and grow with each press.
    EXPECT_NEAR(item->getScaleX(), 1.2f, 1e-4);
}

TEST_F(CCMenuLabelFixture, ActivateRestoresTheScaleAtOnce) {
    item->selected();
    runFor(0.05);
    item->activate();
    // No frame has run since activate, so the scale was set directly and not zoomed back.
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.0f);
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
    EXPECT_EQ(receiver->senders.size(), 1u);
}

TEST_F(CCMenuLabelFixture, DisabledGreysTheLabelAndIgnoresPresses) {
    label->setColor(ccc3(10, 20, 30));
    item->setEnabled(false);
    // 126 in all three parts is the disabled colour used until another is set.
    EXPECT_TRUE(sameColor(label->getColor(), ccc3(126, 126, 126)));
    item->selected();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
    item->setEnabled(false);  // again: the saved colour stays
    item->setEnabled(true);
    // Had the second disabling saved the colour again, the grey 126 would come back here instead
    // of the original.
    EXPECT_TRUE(sameColor(label->getColor(), ccc3(10, 20, 30)));

    // Set while the item is enabled, so it shows only at the next disabling.
    item->setDisabledColor(ccc3(1, 1, 1));
    item->setEnabled(false);
    EXPECT_TRUE(sameColor(item->getColor(), ccc3(1, 1, 1)));
}

// The item passes colour and opacity to its label, so both the label and the item's own getters
// must show the new values.
TEST_F(CCMenuLabelFixture, ColourAndOpacityGoToTheLabel) {
    item->setColor(ccc3(5, 6, 7));
    item->setOpacity(99);
    EXPECT_TRUE(sameColor(label->getColor(), ccc3(5, 6, 7)));
    EXPECT_EQ(label->opacity, 99);
    EXPECT_EQ(item->getOpacity(), 99);
}

// ---- sprite and image items ----

struct ImagesCase {
    const char* name;
    bool withSelected;
    bool withDisabled;
    bool enabled;
    int presses;                      // 0 none, 1 pressed, 2 pressed and released
    bool normal, selected, disabled;  // expected visibility of the images present
};

// Each row shows exactly one image. When the image for a state was not given, the normal one
// stands in for it, as in the fourth and last rows.
const ImagesCase kImagesCases[] = {
    {"Idle", true, true, true, 0, true, false, false},
    {"Pressed", true, true, true, 1, false, true, false},
    {"Released", true, true, true, 2, true, false, false},
    {"PressedWithoutSelectedShowsNormal", false, true, true, 1, true, false, false},
    {"Disabled", true, true, false, 0, false, false, true},
    {"DisabledWithoutDisabledShowsNormal", true, false, false, 0, true, false, false},
};

class CCMenuImagesTest : public CCMenuFixture, public ::testing::WithParamInterface<ImagesCase> {};

TEST_P(CCMenuImagesTest, ImageShownByState) {
    const ImagesCase& c = GetParam();
    CCSprite* n = sizedSprite(60, 30);
    CCSprite* s = c.withSelected ? sizedSprite(60, 30) : nullptr;
    CCSprite* d = c.withDisabled ? sizedSprite(60, 30) : nullptr;
    CCMenuItemSprite* item = CCMenuItemSprite::create(n, s, d, receiver, menu_selector(Receiver::onClick));
    item->setEnabled(c.enabled);
    // Two presses means press and then release, so the value 2 runs both of these lines.
    if (c.presses >= 1) item->selected();
    if (c.presses >= 2) item->unselected();
    EXPECT_EQ(n->isVisible(), c.normal);
    // An image left out of the case has no sprite to ask.
    if (s) {
        EXPECT_EQ(s->isVisible(), c.selected);
    }
    if (d) {
        EXPECT_EQ(d->isVisible(), c.disabled);
    }
}

INSTANTIATE_TEST_SUITE_P(States, CCMenuImagesTest, ::testing::ValuesIn(kImagesCases),
                         [](const ::testing::TestParamInfo<ImagesCase>& info) { return info.param.name; });

TEST_F(CCMenuFixture, SpriteItemImagesAreTaggedChildrenAndReplaceable) {
    CCSprite* n = sizedSprite(60, 30);
    CCSprite* s = sizedSprite(60, 30);
    CCMenuItemSprite* item = CCMenuItemSprite::create(n, s);
    // Each image is a child under a fixed tag for its role, so it can be found without the item's
    // getters.
    EXPECT_EQ(item->getChildByTag(kCCMenuItemNormalTag), n);
    EXPECT_EQ(item->getChildByTag(kCCMenuItemSelectedTag), s);
    EXPECT_FLOAT_EQ(item->getContentSize().width, 60);
    EXPECT_FLOAT_EQ(n->getAnchorPoint().x, 0);

    CCSprite* bigger = sizedSprite(80, 50);
    item->setNormalImage(bigger);
    // Replacing an image detaches the old one, and the item's size follows the new normal image.
    EXPECT_EQ(n->getParent(), nullptr);
    EXPECT_EQ(item->getNormalImage(), bigger);
    EXPECT_FLOAT_EQ(item->getContentSize().height, 50);

    item->setNormalImage(nullptr);
    // Without a normal image the item has no size, even though a selected image is still set.
    EXPECT_FLOAT_EQ(item->getContentSize().width, 0);
    item->selected();  // no images to switch: must not fail
    item->setColor(ccc3(9, 9, 9));
    EXPECT_TRUE(sameColor(item->getColor(), ccc3(9, 9, 9)));
}

TEST_F(CCMenuFixture, SpriteItemColourReachesEveryImage) {
    CCSprite* n = sizedSprite(10, 10);
    CCSprite* s = sizedSprite(10, 10);
    CCSprite* d = sizedSprite(10, 10);
    CCMenuItemSprite* item = CCMenuItemSprite::create(n, s, d);
    item->setColor(ccc3(120, 120, 120));
    item->setOpacity(128);
    // The images not shown at the moment are checked too, so that a change of state does not bring
    // back the old colour.
    for (CCSprite* image : {n, s, d}) {
        EXPECT_TRUE(sameColor(image->getColor(), ccc3(120, 120, 120)));
        EXPECT_EQ(image->getOpacity(), 128);
    }
    EXPECT_TRUE(sameColor(item->getColor(), ccc3(120, 120, 120)));
    EXPECT_EQ(item->getOpacity(), 128);
}

struct ImageFileCase {
    const char* name;
    const char* normal;
    const char* selected;
    const char* disabled;
    bool created;
    bool hasSelected;
    bool hasDisabled;
};

// Only a named normal image is essential: if it is missing or does not decode, create returns
// null. A missing selected image is just left out, and passing no names at all gives an item
// without images.
const ImageFileCase kImageFileCases[] = {
    {"AllThree", "n.png", "s.png", "d.png", true, true, true},
    {"MissingNormalFails", "missing.png", "s.png", nullptr, false, false, false},
    {"CorruptNormalFails", "bad.png", "s.png", nullptr, false, false, false},
    {"MissingSelectedIsLeftOut", "n.png", "missing.png", nullptr, true, false, false},
    {"NoNamesNoImages", nullptr, nullptr, nullptr, true, false, false},
};

class CCMenuImageFileTest : public CCMenuFixture, public ::testing::WithParamInterface<ImageFileCase> {};

TEST_P(CCMenuImageFileTest, LoadsFromTheBundle) {
    const ImageFileCase& c = GetParam();
    // Has to exist, with its files written, before the item is created from them, and it lasts to
    // the end of the test body.
    image_test_support::TempBundle bundle;
    bundle.write("n.png", image_test_support::solidPng(40, 20, 255, 0, 0, 255));
    bundle.write("s.png", image_test_support::solidPng(40, 20, 0, 255, 0, 255));
    bundle.write("d.png", image_test_support::solidPng(40, 20, 0, 0, 255, 255));
    // The file is present but is no PNG, so this case fails in decoding, unlike the missing one,
    // which fails in finding the file.
    bundle.write("bad.png", image_test_support::Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'});

    CCMenuItemImage* item =
        CCMenuItemImage::create(c.normal, c.selected, c.disabled, receiver, menu_selector(Receiver::onClick));
    ASSERT_EQ(item != nullptr, c.created);
    // The rows that expect a failure end here; the assertion above has already compared the
    // outcome with the table.
    if (!item) return;
    EXPECT_EQ(item->getSelectedImage() != nullptr, c.hasSelected);
    EXPECT_EQ(item->getDisabledImage() != nullptr, c.hasDisabled);
    // Without a normal image there is no file to take the size from.
    if (c.normal) {
        EXPECT_FLOAT_EQ(item->getContentSize().width, 40);
        EXPECT_FLOAT_EQ(item->getContentSize().height, 20);
    }
    // The item must work as a button whichever of its images were found.
    item->activate();
    EXPECT_EQ(receiver->senders.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, CCMenuImageFileTest, ::testing::ValuesIn(kImageFileCases),
                         [](const ::testing::TestParamInfo<ImageFileCase>& info) { return info.param.name; });

TEST_F(CCMenuFixture, HandlerMayReleaseTheItem) {
    // The handler drops the last reference the test holds; activate must survive it.
    struct Dropper : CCObject {
        void onClick(CCObject* sender) {
            // Gives up the scene's reference while activate is still running, so the handler must
            // not use sender after this line.
            static_cast<CCNode*>(sender)->removeFromParent();
            ++calls;
        }
        int calls = 0;
    };
    Dropper* dropper = new Dropper();
    // Made with new and not create(), so that no autorelease pool holds a reference that would
    // keep the item alive through the handler.
    CCMenuItem* item = new CCMenuItem();
    item->initWithTarget(dropper, menu_selector(Dropper::onClick));
    scene->addChild(item);
    item->release();  // the scene holds the only reference now
    item->activate();
    EXPECT_EQ(dropper->calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // The target outlives the item, which is already gone from the scene.
    dropper->release();
}

}  // namespace ccmenu_test
