// The main screen's chat ticker and the two system banners built from the
// sample bundle's layouts: rows filling and scrolling, one row leaving every
// 30 seconds, first lines only, VIP badges, the bounded queues of both
// banners, the module banner hiding the broadcast banner while it shows, and
// a picture of the main screen with all three.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommonHeader.h"
#include "cocos2d/CCSprite.h"
#include "ui/controls/CRollLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/screens/social/ChatLines.h"
#include "ui/screens/social/MainScreenChatLayer.h"
#include "ui/screens/social/SystemModuleMsgLayer.h"
#include "ui/screens/social/SystemMsgLayer.h"
#include "ChatBannerTestSupport.h"

namespace chatbanners_test {

using main_layer_test_support::mainLogged;
using Tessarine::ChatType;
using Tessarine::CTTFLabel;
using Tessarine::MainScreenChatLayer;
using Tessarine::SystemModuleMsgLayer;
using Tessarine::SystemMsgLayer;

// ---- the ticker ----

class TickerTest : public chat_banner_test_support::ChatFixture {
protected:
    // The base set-up has to run first because build() hangs the ticker on mainLayer, which exists
    // only after it. The checks on the grid and its three units protect the helpers below: row()
    // goes through the grid without a null check, and rows() walks exactly the indices 0 to 2.
    void SetUp() override {
        ChatFixture::SetUp();
        ticker = build<MainScreenChatLayer>(MainScreenChatLayer::kLayoutPath);
        ASSERT_NE(nullptr, ticker);
        ASSERT_NE(nullptr, ticker->getRowGrid());
        ASSERT_EQ(ticker->getRowGrid()->getUnitCount(), 3u);
    }

    // Gives null when the unit is no CTTFLabel. The tests use the result unchecked, so the index
    // has to stay within 0 to 2.
    CTTFLabel* row(unsigned int i) { return dynamic_cast<CTTFLabel*>(ticker->getRowGrid()->getUnit(i)); }
    // Every row label carries a badge of its own as a child, so when lines scroll the tests look
    // at the badge of a row index, not at a badge that travels.
    cocos2d::CCNode* badge(unsigned int i) { return row(i)->getChildByTag(MainScreenChatLayer::kBadgeTag); }
    // The texts of the rows in use, top to bottom.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        // Hidden rows are skipped instead of giving empty strings, so one comparison with an
        // expected vector checks the number of shown lines, their order and their texts together.
        for (unsigned int i = 0; i < 3; ++i)
            if (row(i)->isVisible()) out.push_back(labelText(row(i)));
        return out;
    }
    void world(const char* text, const char* sender = "Bob", unsigned char vip = 0) {
        // Channel 0 is the world channel and needs no target. With the default sender, world("m1")
        // shows as "Bob:m1" as long as the level is 0.
        receive(0, text, sender, "", vip);
    }
    static bool same(const cocos2d::ccColor3B& a, const cocos2d::ccColor3B& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    }

    // Not owned here: build() also notes the ticker in the fixture's list, and the base TearDown
    // takes it off the layer.
    MainScreenChatLayer* ticker = nullptr;
};

TEST_F(TickerTest, RowsFillThenScrollWithTheNewestAtTheBottom) {
    // Entry i is the whole visible ticker after i + 1 messages. The first three only fill free
    // rows; the fourth finds all three taken, so m1 goes and the rest move up, and the fifth does
    // the same to m2.
    const std::vector<std::vector<std::string>> expected = {
        {"Bob:m1"},
        {"Bob:m1", "Bob:m2"},
        {"Bob:m1", "Bob:m2", "Bob:m3"},
        {"Bob:m2", "Bob:m3", "Bob:m4"},
        {"Bob:m3", "Bob:m4", "Bob:m5"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        world(("m" + std::to_string(i + 1)).c_str());
        EXPECT_EQ(rows(), expected[i]) << i + 1 << " messages";
    }
}

TEST_F(TickerTest, ARowLeavesEveryThirtySecondsOldestFirst) {
    for (const char* text : {"m1", "m2", "m3"}) world(text);
    // The times add up across the 30 second marks: 29.9 is just short of the first, 30.1 just past
    // it, 60.1 past the second and 90.2 past the third. One row goes at each mark, and the small
    // margins absorb rounding of the frame steps.
    run(29.9f);
    EXPECT_EQ(rows().size(), 3u);
    run(0.2f);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Bob:m2", "Bob:m3"}));
    run(30.0f);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Bob:m3"}));
    run(30.1f);
    EXPECT_TRUE(rows().empty());
    // A wait on an empty ticker changes nothing and starts no other.
    run(30.1f);
    // Counts the actions on the grid itself, so a wait started again there after the last row had
    // left would show up as a number above 0.
    EXPECT_EQ(ticker->getRowGrid()->numberOfRunningActions(), 0u);
}

TEST_F(TickerTest, ANewMessageRestartsTheWait) {
    for (const char* text : {"m1", "m2"}) world(text);
    run(20.0f);
    // m3 arrives 20 seconds into the wait begun by m2. At 40 seconds the old wait would have been
    // over, yet all three rows are still there; m1 leaves at 50.1 seconds, which is 30.1 after m3.
    world("m3");
    run(20.0f);
    EXPECT_EQ(rows().size(), 3u);
    run(10.1f);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Bob:m2", "Bob:m3"}));
}

TEST_F(TickerTest, ALongTextShowsItsFirstLineOnly) {
    std::string text;
    // Thirty times five characters of three bytes each make 450 bytes, 454 with "Bob:" in front,
    // which is far more than one row can show.
    for (int i = 0; i < 30; ++i) text += "很长的消息";
    world(text.c_str());
    const std::string shown = labelText(row(0));
    const std::string full = "Bob:" + text;
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), full.size());
    // The shown text must be an exact beginning of the full one, so the cut adds no dots and does
    // not split off or replace anything before it.
    EXPECT_EQ(full.compare(0, shown.size(), shown), 0);
    // The expected cut is measured with the row's own font and size and the width of the grid, not
    // of the label, so a change to any of these in the layout moves both sides alike.
    EXPECT_EQ(shown, std::string(Tessarine::ChatLines::FirstLine(full.c_str(), row(0)->getFontName(),
                                                                  static_cast<int>(row(0)->getFontSize()),
                                                                  static_cast<long>(ticker->getRowGrid()->getContentSize().width))
                                      .c_str()));
}

TEST_F(TickerTest, OwnLinesAreGreenOthersTakeTheirChannelColour) {
    // The hero is named "Hero" and the sender here is "hero": the line still counts as the
    // player's own, so letter case does not matter in that comparison.
    world("mine", "hero");
    receive(2, "guild", "Bob", "");
    EXPECT_TRUE(same(row(0)->getColor(), MainScreenChatLayer::kOwnColor));
    EXPECT_TRUE(same(row(1)->getColor(), Tessarine::c_vMsgColors[Tessarine::ChatType_Guild]));
    // The colour moves up with the text.
    world("a");
    // "a" takes the last free row and "b" is the fourth line, so "mine" is pushed out and the
    // guild line lands in row 0. A colour left behind on its row would show the green of "mine"
    // there.
    world("b");
    EXPECT_TRUE(same(row(0)->getColor(), Tessarine::c_vMsgColors[Tessarine::ChatType_Guild]));
}

TEST_F(TickerTest, VipBadgesFollowTheChannelTag) {
    world("hi", "Bob", 3);
    ASSERT_TRUE(badge(0)->isVisible());
    // The badge starts where the channel tag ends, so its expected place is the tag's width in the
    // row's own font and size.
    const float worldTag = static_cast<float>(Tessarine::ChatLines::TextWidth(
        "【世界】", row(0)->getFontName(), static_cast<int>(row(0)->getFontSize())));
    EXPECT_FLOAT_EQ(badge(0)->getPositionX(), worldTag);
    // A level above 0 changes the text too: the tag is put in front and three spaces keep room for
    // the badge. Without a level the line has neither.
    EXPECT_EQ(labelText(row(0)), "【世界】   Bob:hi");
    // No level, no badge.
    world("plain");
    EXPECT_FALSE(badge(1)->isVisible());
    // A badge moves up with its row.
    world("x");
    world("y");
    // After "y" the rows hold plain, x and y. The line with the badge was in row 0 and has left,
    // so a badge that stayed on its row instead of following the lines would still be visible
    // here.
    EXPECT_FALSE(badge(0)->isVisible());
    EXPECT_FALSE(badge(1)->isVisible());
    world("z", "Bob", 2);
    EXPECT_TRUE(badge(2)->isVisible());
}

TEST_F(TickerTest, AnOwnPrivateLineLosesItsBadgeOnlyOnTheLastRowOfAFullTicker) {
    const float ownTag = static_cast<float>(Tessarine::ChatLines::TextWidth(
        "【私聊】我对", row(0)->getFontName(), static_cast<int>(row(0)->getFontSize())));
    // On a free row the badge of an own private line sits after "【私聊】我对", not after the tag alone,
    // and the text gets no spaces for it. The partner's line further down shows the other form,
    // with the spaces right after the tag.
    receive(1, "hi", "Hero", "Alice", 4);
    ASSERT_TRUE(badge(0)->isVisible());
    EXPECT_FLOAT_EQ(badge(0)->getPositionX(), ownTag);
    EXPECT_EQ(labelText(row(0)), "【私聊】我对Alice:hi");
    world("a");
    world("b");
    // Full now: the next own private line scrolls in without its badge.
    receive(1, "again", "Hero", "Alice", 4);
    // The text is composed just as on a free row; only the badge differs, which is why both are
    // checked separately.
    EXPECT_EQ(rows().back(), "【私聊】我对Alice:again");
    EXPECT_FALSE(badge(2)->isVisible());
    // A partner's line on that row keeps it, after the tag and the spaces.
    receive(1, "yo", "Alice", "Hero", 4);
    EXPECT_TRUE(badge(2)->isVisible());
    EXPECT_EQ(rows().back(), "【私聊】   Alice对我:yo");
}

TEST_F(TickerTest, ComposesTheShownText) {
    // The text comes in with its sender already in front, and the flags decide what is put around
    // it. A level above 0 brings tag and three spaces, except that a system line gets neither and
    // an own private line gets the tag without spaces. Voice adds " [语音]" at the end. So "Bob:" as
    // world voice with level 1 becomes "【世界】   Bob: [语音]".
    struct Case {
        const char* text;
        ChatType type;
        bool voice;
        unsigned char vip;
        bool own;
        const char* expected;
    } cases[] = {
        {"Bob:hi", Tessarine::ChatType_World, false, 0, false, "Bob:hi"},
        {"Bob:hi", Tessarine::ChatType_World, false, 1, false, "【世界】   Bob:hi"},
        {"Bob:hi", Tessarine::ChatType_Guild, false, 2, true, "【宗门】   Bob:hi"},
        {"a对b:hi", Tessarine::ChatType_Private, false, 1, false, "【私聊】   a对b:hi"},
        {"我对b:hi", Tessarine::ChatType_Private, false, 1, true, "【私聊】我对b:hi"},
        {"【系统】:x", Tessarine::ChatType_System, false, 5, false, "【系统】:x"},
        {"Bob:", Tessarine::ChatType_World, true, 0, false, "Bob: [语音]"},
        {"Bob:", Tessarine::ChatType_World, true, 1, false, "【世界】   Bob: [语音]"},
        // A text with conversions of its own is data, never a format.
        {"%s%n", Tessarine::ChatType_World, true, 0, false, "%s%n [语音]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(MainScreenChatLayer::ComposeText(c.text, c.type, c.voice, c.vip, c.own).c_str()),
                  c.expected)
            << c.text << " type " << static_cast<int>(c.type);
}

TEST_F(TickerTest, WithoutRowsMessagesAreIgnored) {
    // The copied layout gives the grid the tag 13792, so the search for 13791 finds nothing. The
    // ticker must still be built, log the missing tag and let a message pass while its grid
    // pointer is null.
    const std::string path = editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + MainScreenChatLayer::kLayoutPath,
                                          {{"t=\"13791\"", "t=\"13792\""}}, "ticker_nogrid.xml");
    MainScreenChatLayer* bare = build<MainScreenChatLayer>(path);
    ASSERT_NE(nullptr, bare);
    EXPECT_TRUE(mainLogged("MainScreenChatLayer::initAfterCreate faild : cannot find node by tag[13791]"));
    world("m1");
    EXPECT_EQ(bare->getRowGrid(), nullptr);
}

// ---- the banners ----

class BannerTest : public chat_banner_test_support::ChatFixture {
protected:
    // Both banners hang on mainLayer, so the base comes first. Registering the broadcast banner
    // comes last: it is through the main layer that the module banner reaches it, and the base
    // TearDown clears that pointer before the banners are removed.
    void SetUp() override {
        ChatFixture::SetUp();
        broadcast = build<SystemMsgLayer>(SystemMsgLayer::kLayoutPath);
        module = build<SystemModuleMsgLayer>(SystemModuleMsgLayer::kLayoutPath);
        ASSERT_NE(nullptr, broadcast);
        ASSERT_NE(nullptr, module);
        ASSERT_NE(nullptr, broadcast->getMarquee());
        ASSERT_NE(nullptr, broadcast->getPanel());
        ASSERT_NE(nullptr, module->getNoticeLabel());
        mainLayer->setBroadcastBanner(broadcast);
    }
    // Channel 4 with an empty sender: the line is shown with "【系统】:" in front of the text.
    void broadcastText(const std::string& text) { hero->Chat_receivedNewMsg(4, text.c_str(), "", "", 0); }
    // Module notices take a call of their own on the hero and are shown bare, so "n0" stays "n0".
    void notice(const std::string& text) { hero->Chat_receivedMoudleNewMsg(3, text.c_str(), "", "", 0); }
    std::string marqueeText() { return labelText(broadcast->getMarquee()); }
    // Half-second steps until the marquee shows another text (at most a minute).
    void runUntilTheMarqueeChanges() {
        // The loop ends after 120 steps of 0.5 seconds even if nothing changed, so a caller has to
        // check the text afterwards.
        const std::string before = marqueeText();
        for (int i = 0; i < 120 && marqueeText() == before; ++i) run(0.5f);
    }

    SystemMsgLayer* broadcast = nullptr;
    SystemModuleMsgLayer* module = nullptr;
};

TEST_F(BannerTest, BroadcastsRunOneAfterAnotherAndTheFiftyFirstWaitingDropsTheOldest) {
    EXPECT_FALSE(broadcast->getPanel()->isVisible());
    // These are 52 messages. b0 goes straight to the marquee and never waits, b1 to b50 fill the
    // 50 waiting places, and b51 pushes out b1, which leaves b2 to b51.
    for (int i = 0; i <= 51; ++i) broadcastText("b" + std::to_string(i));
    EXPECT_TRUE(broadcast->getPanel()->isVisible());
    EXPECT_TRUE(broadcast->getMarquee()->isVisible());
    EXPECT_EQ(marqueeText(), "【系统】:b0");
    ASSERT_EQ(broadcast->getWaiting().size(), SystemMsgLayer::kMaxWaiting);
    EXPECT_EQ(std::string(broadcast->getWaiting().front().c_str()), "【系统】:b2");
    EXPECT_EQ(std::string(broadcast->getWaiting().back().c_str()), "【系统】:b51");
    runUntilTheMarqueeChanges();
    EXPECT_EQ(marqueeText(), "【系统】:b2");
    // Showing b2 takes it out of the queue, so 49 remain.
    EXPECT_EQ(broadcast->getWaiting().size(), SystemMsgLayer::kMaxWaiting - 1);
}

TEST_F(BannerTest, TheBroadcastPanelHidesWhenNothingWaits) {
    broadcastText("only");
    EXPECT_TRUE(broadcast->getPanel()->isVisible());
    for (int i = 0; i < 120 && broadcast->getMarquee()->isVisible(); ++i) run(0.5f);
    // The panel may close slightly after the marquee has finished, so it gets another 0.6 seconds
    // before both are checked.
    run(0.6f);
    EXPECT_FALSE(broadcast->getMarquee()->isVisible());
    EXPECT_FALSE(broadcast->getPanel()->isVisible());
    EXPECT_TRUE(broadcast->getWaiting().empty());
}

TEST_F(BannerTest, ModuleNoticesShowFiveSecondsFadeAndTheTwentyFirstWaitingDropsTheOldest) {
    // These are 22 notices: n0 is shown at once, n1 to n20 fill the 20 waiting places and n21
    // pushes out n1.
    for (int i = 0; i <= 21; ++i) notice("n" + std::to_string(i));
    EXPECT_EQ(text(module, SystemModuleMsgLayer::kLabelTag), "n0");
    frame(0.0f);
    EXPECT_TRUE(module->getNoticeLabel()->isVisible());
    ASSERT_EQ(module->getWaiting().size(), SystemModuleMsgLayer::kMaxWaiting);
    EXPECT_EQ(std::string(module->getWaiting().front().c_str()), "n2");
    EXPECT_EQ(std::string(module->getWaiting().back().c_str()), "n21");
    // At 5.5 seconds the label is past its five full seconds and inside the fade, so it is partly
    // transparent but still shows n0. At 6.1 the fade is over, and the next notice has to start at
    // full opacity again.
    run(5.5f);
    EXPECT_LT(module->getNoticeLabel()->getOpacity(), 255);
    EXPECT_EQ(text(module, SystemModuleMsgLayer::kLabelTag), "n0");
    run(0.6f);
    EXPECT_EQ(text(module, SystemModuleMsgLayer::kLabelTag), "n2");
    EXPECT_EQ(module->getNoticeLabel()->getOpacity(), 255);
}

TEST_F(BannerTest, TheModuleBannerHidesTheBroadcastBannerUntilTheLastFade) {
    notice("first");
    // The whole banner node is hidden here, not just its panel, although no broadcast is running.
    EXPECT_FALSE(broadcast->isVisible());
    notice("second");
    run(6.1f);
    EXPECT_EQ(text(module, SystemModuleMsgLayer::kLabelTag), "second");
    // Between two notices the broadcast banner must not flash up: it returns only once the queue
    // is empty, after the second period of 6.1 seconds.
    EXPECT_FALSE(broadcast->isVisible());
    EXPECT_TRUE(module->isShowing());
    run(6.1f);
    EXPECT_FALSE(module->isShowing());
    EXPECT_FALSE(module->getNoticeLabel()->isVisible());
    EXPECT_TRUE(broadcast->isVisible());
    // The next notice shows at once.
    notice("third");
    EXPECT_EQ(text(module, SystemModuleMsgLayer::kLabelTag), "third");
    EXPECT_TRUE(module->getWaiting().empty());
}

TEST_F(BannerTest, MissingPartsAreLoggedAndTheBannersStillBuild) {
    const std::string bundle = std::string(TESSARINE_BUNDLE_DIR) + "/";
    // The changed tags leave one banner without its marquee and the other without its label. The
    // two complete banners from SetUp stay on the layer beside them.
    SystemMsgLayer* noMarquee = build<SystemMsgLayer>(
        editedLayout(bundle + SystemMsgLayer::kLayoutPath, {{"t=\"4701\"", "t=\"4702\""}}, "system_nomarquee.xml"));
    SystemModuleMsgLayer* noLabel = build<SystemModuleMsgLayer>(editedLayout(
        bundle + SystemModuleMsgLayer::kLayoutPath, {{"t=\"13801\"", "t=\"13802\""}}, "module_nolabel.xml"));
    ASSERT_NE(nullptr, noMarquee);
    ASSERT_NE(nullptr, noLabel);
    EXPECT_TRUE(mainLogged("SystemMsgLayer::initAfterCreate faild : cannot find node by tag[4701]"));
    EXPECT_TRUE(mainLogged("SystemModuleMsgLayer::initAfterCreate faild : cannot find node by tag[13801]"));
    broadcastText("b");
    notice("n");
    run(1.0f);
    // Without a label a notice is neither shown nor kept, so nothing is left that would hold the
    // broadcast banner hidden.
    EXPECT_FALSE(noLabel->isShowing());
    EXPECT_TRUE(noLabel->getWaiting().empty());
    EXPECT_LE(noMarquee->getWaiting().size(), 1u);
}

// ---- a picture ----

class ChatBannersRender : public main_layer_test_support::MainLayerFixture {
protected:
    // The test reads pixels back, so it needs the fixture's offscreen mode.
    bool offscreen() const override { return true; }
};

TEST_F(ChatBannersRender, TheMainScreenWithTickerAndBanners) {
    // This class derives from the plain main layer fixture, so the chat channels, the scene and
    // the hooks that ChatFixture would set up are prepared by hand here.
    for (const stl::shared_ptr<Tessarine::QMBaseChat>& chat : hero->chats)
        if (chat) chat->Initialize(hero);
    // The application enters a main scene holding the bundle's main layer.
    cocos2d::CCScene* mainScene = cocos2d::CCScene::create();
    Tessarine::CMainGameLayer* main = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<
        Tessarine::CMainGameLayer>((std::string(TESSARINE_BUNDLE_DIR) + "/ui/config/ui_config_main.xml").c_str(),
                                   mainScene);
    ASSERT_NE(nullptr, main);
    main_layer_test_support::PresetMainSceneHooks hooks;
    hooks.mainScene = mainScene;
    enterMainScene(hooks, main);
    MainScreenChatLayer* ticker = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<MainScreenChatLayer>(
        MainScreenChatLayer::kLayoutPath, main);
    ASSERT_NE(nullptr, ticker);
    ASSERT_NE(nullptr, ticker->getRowGrid());
    SystemMsgLayer* banner =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<SystemMsgLayer>(SystemMsgLayer::kLayoutPath, main);
    SystemModuleMsgLayer* module = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<SystemModuleMsgLayer>(
        SystemModuleMsgLayer::kLayoutPath, main);
    ASSERT_NE(nullptr, banner);
    ASSERT_NE(nullptr, module);
    // Four lines for three rows, so this world line is scrolled out and missing from the list
    // checked below. Of the rest, the guild line has level 0 and so no tag, while the private one
    // has level 5 and gets tag and spaces.
    hero->Chat_receivedNewMsg(0, "有人组队打世界首领吗?", "小明", "", 3);
    hero->Chat_receivedNewMsg(2, "宗门活动今晚八点开始", "张三", "", 0);
    hero->Chat_receivedNewMsg(1, "在吗?", "李四", "Hero", 5);
    hero->Chat_receivedNewMsg(4, "服务器将于今晚二十四点维护一小时", "", "", 0);
    // The module banner hides the broadcast banner of the main screen only;
    // these two stand on their own here, so both show.
    hero->Chat_receivedMoudleNewMsg(3, "恭喜玩家小明获得五星神兵", "", "", 0);
    banner->setVisible(true);
    ASSERT_TRUE(deliverPictures());
    // 45 frames are 1.5 seconds, well inside the five seconds of the notice and the 30 of a ticker
    // row. Pictures first asked for during these frames arrive with the second delivery, and two
    // more frames draw them.
    renderer.runFrames(45, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("ChatBannersRender", "main"));
    // What the picture is for: the newest lines in the ticker, the broadcast
    // running in its banner and the module notice on its own.
    std::vector<std::string> rows;
    for (unsigned int i = 0; i < ticker->getRowGrid()->getUnitCount(); ++i) {
        cocos2d::CCNode* row = ticker->getRowGrid()->getUnit(i);
        if (row && row->isVisible()) rows.push_back(labelText(row));
    }
    EXPECT_EQ((std::vector<std::string>{"张三:宗门活动今晚八点开始", "【私聊】   李四对我:在吗?",
                                         "【系统】:服务器将于今晚二十四点维护一小时"}), rows);
    ASSERT_NE(nullptr, banner->getMarquee());
    EXPECT_TRUE(banner->getPanel()->isVisible());
    EXPECT_TRUE(banner->getMarquee()->isVisible());
    EXPECT_EQ("【系统】:服务器将于今晚二十四点维护一小时", labelText(banner->getMarquee()));
    EXPECT_TRUE(module->isShowing());
    EXPECT_TRUE(module->getNoticeLabel()->isVisible());
    EXPECT_EQ("恭喜玩家小明获得五星神兵", text(module, SystemModuleMsgLayer::kLabelTag));
    // The hooks are a local of this test, so the application has to let go of them before they go
    // out of scope.
    Tessarine::AppDelegate::setSceneHooks(nullptr);
}

}  // namespace chatbanners_test
