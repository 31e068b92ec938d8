// The sign-in screen over the lead hero's sign-in subject: the day cards
// face down or turned, the series cards, the requests its buttons send, the
// guide around it, the fade-in of its buttons and the packets that open it
// and count its sign-ins.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/KdxHelper.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCProtocols.h"
#include "net/packets/ProgressPackets.h"
#include "subject/ProgressPacketHandlers.h"
#include "subject/QMLoginReward.h"
#include "support/GameTestSupport.h"
#include "tables/GlobalTables.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/activity/LandRewardLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"

namespace landrewardlayer_test {

using Tessarine::CLandRewardLayer;
using Tessarine::NodeUtil::getDeepChildByTag;

// One inner vector holds the bytes of one sent packet, so a comparison covers the number, order
// and content of the requests.
typedef std::vector<std::vector<unsigned char>> Frames;

const char* const kPillGuid = "1A000002-0000-0000-0000-000000000002";  // 回春丹
const char* const kIronGuid = "1A000008-0000-0000-0000-000000000008";  // 精铁

// Builds a prize row: the sign-in days it needs are kept in value1, next to the item and its
// count.
Tessarine::LandRewardAtt Row(int days, const char* guid, int count) {
    Tessarine::LandRewardAtt row;
    row.value1 = days;
    row.itemGuid = _String2Guid(guid);
    row.count = count;
    return row;
}

// Gives the bytes expected for a request. With kind 0 the index is the number of the day card;
// with kind 1 it is the number of days of the prize row, so the first series card sends 2 and not
// 0. The id 239 is also the one the server uses to open the screen.
std::vector<unsigned char> RequestFrame(unsigned int index, unsigned int kind) {
    Tessarine::NetPacket_LandRewardServer packet(239);
    packet.index = index;
    packet.kind = kind;
    return test_support::PacketFrame(packet);
}

// Gives each test a main layer with its own sign-in subject and prize rows. Tests change the
// subject first and then call open() or receive(), because the screen takes what it draws from the
// subject at those moments.
class LandRewardFixture : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        if (HasFatalFailure()) return;
        // The rows are global, so they are kept here and put back in TearDown.
        savedRows = Tessarine::theAtt.landRewards;
        // Prizes at 2 and 5 days, as the sample bundle has them.
        Tessarine::theAtt.landRewards = {Row(2, kPillGuid, 3), Row(5, kIronGuid, 2)};
        Tessarine::RegisterProgressPacketHandlers();
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        // Capturing has to be on before a test presses anything, or takeFrames() would have no
        // requests to return.
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        reward = stl::shared_ptr<Tessarine::QMLoginReward>::make();
        ASSERT_TRUE(hero->AddSubject(reward));
        hero->loginReward = reward;
        // The starting state: one sign-in left, so the day cards lie face down, and two days
        // counted, which is enough for the prize at 2 days but not for the one at 5.
        reward->RewardNum = 1;
        // Pairs of reward kind and amount, one for each day card. The tests expect kinds 0, 1 and
        // 2 to read 经验, 金钱 and 元气.
        reward->DayReward = {{0, 500}, {1, 1000}, {2, 20}};
        reward->AccumulateDay = 2;
        // A bit for each series prize already taken: 1 marks the first, 2 the second, 3 both.
        reward->flg = 0;
        reward->DaynIndex = 0;
    }
    void TearDown() override {
        screen = nullptr;
        // The hero lets go of the subject before the base tears down the layer, and the global
        // rows return only after that.
        if (hero) hero->loginReward.reset();
        OwnMainLayerFixture::TearDown();
        Tessarine::theAtt.landRewards = savedRows;
    }

    void receive(unsigned short id, int value) {
        Tessarine::NetPacket_Int packet(id);
        packet.n1 = value;
        // The packet takes the route of one from the server, through the registered handlers. Id
        // 239 opens the screen; id 320 sets the number of sign-ins left.
        test_support::ReceiveGamePacket(*app, packet);
    }
    // The screen as the server's sign-in packet opens it.
    CLandRewardLayer* open() {
        receive(239, 0);
        screen = mainLayer->getLandRewardLayer();
        frame(0.0f);
        // Drops whatever was sent up to here, so that a later takeFrames() holds only the requests
        // the test itself caused.
        takeFrames();
        return screen;
    }
    // Tells whether the node is on the main layer's stack of open screens. A screen can exist in
    // the main layer without being there, as the count packet shows.
    bool stacked(cocos2d::CCNode* node) const {
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == node) return true;
        return false;
    }
    cocos2d::CCNode* dayCard(unsigned int i) const {
        // The cards of a kind have consecutive tags, so the index is simply added to the first
        // one.
        return getDeepChildByTag(screen, CLandRewardLayer::kFirstDayCardTag + static_cast<int>(i));
    }
    cocos2d::CCNode* seriesCard(unsigned int c) const {
        return getDeepChildByTag(screen, CLandRewardLayer::kFirstSeriesCardTag + static_cast<int>(c));
    }
    // A card's button, retagged with the card's tag.
    static cocos2d::CCMenuItem* cardButton(cocos2d::CCNode* card) {
        return card ? Tessarine::NodeUtil::getDeepChildOfClassByTag<cocos2d::CCMenuItem>(card, card->getTag())
                    : nullptr;
    }
    static bool partShown(cocos2d::CCNode* card, int tag) {
        cocos2d::CCNode* part = card ? getDeepChildByTag(card, tag) : nullptr;
        // False stands for a hidden part as well as for a missing one. A check that expects false
        // therefore says little alone; the tests that expect the same part to be shown prove that
        // it exists.
        return part && part->isVisible();
    }
    // A guide step shown on any host.
    static void guideStep(int id) {
        // Adds a step to the global guide table. Tests do this before they open the screen, so
        // that the step is known by the time the guide is called for.
        Tessarine::LeadInfoAttribute step;
        step.id = id;
        step.value5 = 2;
        step.text4 = "点这里";
        Tessarine::theAtt.leadInfos.push_back(step);
    }
    // The step the guide overlay under parent (null: the running scene) shows, or 0.
    static unsigned int shownGuide(cocos2d::CCNode* parent) {
        Tessarine::CLeadInfoLayer* guide = Tessarine::CLeadInfoLayer::Ref(parent, false);
        // A guide that exists but is hidden counts as none, which lets a test compare with 0 after
        // it was closed.
        return guide && guide->isVisible() ? guide->getShownStep() : 0;
    }

    std::vector<Tessarine::LandRewardAtt> savedRows;
    stl::shared_ptr<Tessarine::QMLoginReward> reward;
    CLandRewardLayer* screen = nullptr;
};

class LandRewardTest : public LandRewardFixture {};

TEST_F(LandRewardTest, TheSignInPacketPushesTheScreen) {
    ASSERT_NE(nullptr, open());
    EXPECT_TRUE(stacked(screen));
    EXPECT_TRUE(screen->isVisible());
    // This flag goes with the closing tests, where a closed screen is released and the next packet
    // has to build another.
    EXPECT_TRUE(screen->releaseOnClose);
}

TEST_F(LandRewardTest, WithASignInLeftOnlyTheCardBacksShow) {
    ASSERT_NE(nullptr, open());
    for (unsigned int i = 0; i < CLandRewardLayer::kDayCardCount; ++i) {
        SCOPED_TRACE(i);
        cocos2d::CCNode* card = dayCard(i);
        ASSERT_NE(nullptr, card);
        cocos2d::CCMenuItem* button = cardButton(card);
        ASSERT_NE(nullptr, button);
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(button->isEnabled());
        // These parts make up the front of a card; while a sign-in is left they stay hidden and
        // only the button, the card's back, can be seen.
        for (int part : {CLandRewardLayer::kDayIconTag, CLandRewardLayer::kDayNameTag, CLandRewardLayer::kDayAmountTag,
                         CLandRewardLayer::kDayPartTag, CLandRewardLayer::kDayTakenTag})
            EXPECT_FALSE(partShown(card, part)) << "part " << part;
    }
}

TEST_F(LandRewardTest, TakenTodayTheCardsShowTheirRewards) {
    // No sign-in left and index 1 together mean that today's card was the second: all cards turn,
    // and only that one carries the stamp.
    reward->RewardNum = 0;
    reward->DaynIndex = 1;
    reward->DayReward = {{0, 500}, {1, 1000}, {7, 20}};
    ASSERT_NE(nullptr, open());
    const struct {
        unsigned int card;
        const char* name;
        const char* amount;
        bool taken;
    } cases[] = {
        {0, "经验", "500", false},
        {1, "金钱", "1000", true},
        {2, "", "20", false},  // a kind without a name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        cocos2d::CCNode* card = dayCard(c.card);
        ASSERT_NE(nullptr, card);
        EXPECT_EQ(c.name, text(card, CLandRewardLayer::kDayNameTag));
        EXPECT_EQ(c.amount, text(card, CLandRewardLayer::kDayAmountTag));
        EXPECT_EQ(c.taken, partShown(card, CLandRewardLayer::kDayTakenTag));
        // The stamp is left out of this list because it depends on the card and was compared just
        // above.
        for (int part : {CLandRewardLayer::kDayIconTag, CLandRewardLayer::kDayNameTag, CLandRewardLayer::kDayAmountTag,
                         CLandRewardLayer::kDayPartTag})
            EXPECT_TRUE(partShown(card, part)) << "part " << part;
        Tessarine::ItemIconCtl* icon =
            Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::ItemIconCtl>(card, CLandRewardLayer::kDayIconTag);
        ASSERT_NE(nullptr, icon);
        EXPECT_EQ(CLandRewardLayer::kIconClassify, icon->getIconClassify());
    }
}

// A card taken turns over once the server answers with the sign-ins left:
// every card shows its reward, the taken one its stamp, and the week's count
// and the series cards follow the subject's page.
TEST_F(LandRewardTest, ACardPressSendsItsIndexAndTheAnswerTurnsTheCards) {
    // The guide step must exist for the press to have something to mark as done.
    guideStep(4);
    ASSERT_NE(nullptr, open());
    cocos2d::CCMenuItem* button = cardButton(dayCard(2));
    ASSERT_NE(nullptr, button);
    button->activate();
    EXPECT_EQ(Frames{RequestFrame(2, 0)}, takeFrames());
    // The press stores the chosen index at once, while the count of sign-ins left waits for the
    // server. That is why the cards stay face down between the two.
    EXPECT_EQ(2u, reward->DaynIndex);
    EXPECT_TRUE(Tessarine::CLeadInfoLayer::HasSaveLead(4));
    EXPECT_FALSE(partShown(dayCard(2), CLandRewardLayer::kDayNameTag)) << "face down until the server answers";

    // The page the server sends first: one more day this week.
    reward->AccumulateDay = 5;
    receive(320, 0);
    EXPECT_EQ(0u, reward->RewardNum);
    const char* const names[] = {"经验", "金钱", "元气"};
    for (unsigned int i = 0; i < CLandRewardLayer::kDayCardCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(partShown(dayCard(i), CLandRewardLayer::kDayNameTag));
        EXPECT_EQ(names[i], text(dayCard(i), CLandRewardLayer::kDayNameTag));
        // The stamp is on card 2 because the press stored that index, not because the answer named
        // a card.
        EXPECT_EQ(i == 2, partShown(dayCard(i), CLandRewardLayer::kDayTakenTag));
    }
    EXPECT_EQ("本周累计签到:5天", text(screen, CLandRewardLayer::kWeekLabelTag));
    EXPECT_TRUE(cardButton(seriesCard(1))->isEnabled()) << "five days open the second prize";
    // With none left, a further press sends nothing.
    button->activate();
    EXPECT_TRUE(takeFrames().empty());
}

// A series prize taken: the count that follows marks it and closes its button.
TEST_F(LandRewardTest, ASeriesPrizeTakenIsMarkedOnTheAnswer) {
    ASSERT_NE(nullptr, open());
    cocos2d::CCMenuItem* take = cardButton(seriesCard(0));
    ASSERT_NE(nullptr, take);
    take->activate();
    // The index is 2 because the first row asks for two days; the card's own number would be 0.
    EXPECT_EQ(Frames{RequestFrame(2, 1)}, takeFrames());
    // Set by hand before the answer, as the count packet does not carry the taken prizes.
    reward->flg = 1;
    // The count stays at 1, since a series prize does not use up the day's sign-in.
    receive(320, 1);
    EXPECT_TRUE(partShown(seriesCard(0), CLandRewardLayer::kSeriesTakenTag));
    EXPECT_FALSE(take->isEnabled());
    EXPECT_FALSE(partShown(dayCard(0), CLandRewardLayer::kDayNameTag)) << "today's card is still to be taken";
}

TEST_F(LandRewardTest, ACardPressClosesTheCardGuide) {
    guideStep(4);
    ASSERT_NE(nullptr, open());
    // Raises the guide directly, without waiting for the opening animation that otherwise ends in
    // it.
    screen->callbackShow();
    // Without this check the final 0 could also mean that the guide had never appeared.
    ASSERT_EQ(4u, shownGuide(screen));
    cardButton(dayCard(0))->activate();
    EXPECT_EQ(0u, shownGuide(screen));
}

TEST_F(LandRewardTest, SeriesCardsOpenOnTheirDayAndNeverAfterTheirPrize) {
    // A prize is open when its days are reached and its bit is not set. At 5 days with flags 1,
    // the first prize is taken and closed and the second is open; at 6 days with flags 3, both are
    // taken and neither is open.
    const struct {
        uint32_t days;
        uint32_t flags;
        bool open1, open2, taken1, taken2;
    } cases[] = {
        {1, 0, false, false, false, false},
        {2, 0, true, false, false, false},
        {5, 0, true, true, false, false},
        {5, 1, false, true, true, false},
        {6, 3, false, false, true, true},
    };
    for (const auto& c : cases) {
        // Packs the case into one number for the failure message: 5 days with flags 1 reads 51.
        SCOPED_TRACE(c.days * 10 + c.flags);
        // Both values are set before opening, as the cards are drawn from them at that point.
        reward->AccumulateDay = c.days;
        reward->flg = c.flags;
        ASSERT_NE(nullptr, open());
        const bool open[] = {c.open1, c.open2};
        const bool taken[] = {c.taken1, c.taken2};
        for (unsigned int k = 0; k < CLandRewardLayer::kSeriesCardCount; ++k) {
            cocos2d::CCMenuItem* button = cardButton(seriesCard(k));
            ASSERT_NE(nullptr, button) << k;
            EXPECT_EQ(open[k], button->isEnabled()) << k;
            EXPECT_EQ(taken[k], partShown(seriesCard(k), CLandRewardLayer::kSeriesTakenTag)) << k;
        }
        EXPECT_EQ("本周累计签到:" + std::to_string(c.days) + "天", text(screen, CLandRewardLayer::kWeekLabelTag));
        // Closes the screen so that the next case opens it afresh with its own values.
        screen->btnCloseCallback(nullptr);
        frame(0.0f);
    }
}

// Each series card shows its own row, whatever the week's row is.
TEST_F(LandRewardTest, SeriesCardsShowTheirOwnRowsPrize) {
    // Makes the week's row the second one. If the cards followed it, the first card would show 精铁
    // after five days and this test would fail.
    reward->bNumWeek = 1;
    ASSERT_NE(nullptr, open());
    const struct {
        unsigned int card;
        const char* days;
        const char* name;
    } cases[] = {
        {0, "累计签到2天", "回春丹"},
        {1, "累计签到5天", "精铁"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        cocos2d::CCNode* card = seriesCard(c.card);
        ASSERT_NE(nullptr, card);
        EXPECT_EQ(c.days, text(card, CLandRewardLayer::kSeriesDaysTag));
        EXPECT_EQ(c.name, text(card, CLandRewardLayer::kSeriesNameTag));
        Tessarine::ItemIconCtl* icon = Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::ItemIconCtl>(
            card, CLandRewardLayer::kSeriesIconTag);
        ASSERT_NE(nullptr, icon);
        ASSERT_NE(nullptr, icon->getItemAttribute());
        // The icon is checked through the item it holds, so a right label over a wrong picture is
        // caught as well.
        EXPECT_EQ(c.name, std::string(icon->getItemAttribute()->Name.c_str()));
        EXPECT_EQ(CLandRewardLayer::kIconClassify, icon->getIconClassify());
    }
}

TEST_F(LandRewardTest, OneRowServesBothSeriesCards) {
    // With a single row the second card has none of its own and falls back to this one.
    Tessarine::theAtt.landRewards = {Row(3, kIronGuid, 1)};
    ASSERT_NE(nullptr, open());
    EXPECT_EQ("累计签到3天", text(seriesCard(1), CLandRewardLayer::kSeriesDaysTag));
    EXPECT_EQ("精铁", text(seriesCard(1), CLandRewardLayer::kSeriesNameTag));
    // A press of the second card asks for the only row's days.
    reward->AccumulateDay = 3;
    // The handler is called directly because the button was drawn with two days counted, while
    // this row needs three.
    screen->GetRewardBtn(cardButton(seriesCard(1)));
    // The request again carries the row's days, 3, and not the card's number.
    EXPECT_EQ(Frames{RequestFrame(3, 1)}, takeFrames());
}

TEST_F(LandRewardTest, ASeriesPressAsksForItsRowsDaysOrSaysItWasTaken) {
    // Four outcomes of a press: an open prize sends its row's days, a taken one sends nothing and
    // says so, and one whose days are not reached (4 of 5) sends nothing and stays silent.
    const struct {
        const char* name;
        unsigned int card;
        uint32_t days;
        uint32_t flags;
        Frames sent;
        const char* toast;
    } cases[] = {
        {"first open", 0, 5, 0, {RequestFrame(2, 1)}, ""},
        {"second open", 1, 5, 0, {RequestFrame(5, 1)}, ""},
        {"first taken", 0, 5, 1, {}, "你已经领取此物品"},
        {"second not reached", 1, 4, 0, {}, ""},
    };
    ASSERT_NE(nullptr, open());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen is not drawn again between cases; the handler has to judge by the subject's
        // present values.
        reward->AccumulateDay = c.days;
        reward->flg = c.flags;
        // Called directly: the button of a closed prize is disabled.
        screen->GetRewardBtn(cardButton(seriesCard(c.card)));
        EXPECT_EQ(c.sent, takeFrames());
        // Taking the toast also clears it, otherwise the message of the third case would turn up
        // in the fourth, which expects none.
        EXPECT_EQ(c.toast, test_support::TakeToast());
    }
}

TEST_F(LandRewardTest, AnOpenSeriesButtonSendsWhenPressed) {
    ASSERT_NE(nullptr, open());
    cocos2d::CCMenuItem* button = cardButton(seriesCard(0));
    ASSERT_NE(nullptr, button);
    // The same request as in the direct calls, but through the button, which shows that the button
    // is wired to the handler and enabled when its prize is open.
    ASSERT_TRUE(button->isEnabled());
    button->activate();
    EXPECT_EQ(Frames{RequestFrame(2, 1)}, takeFrames());
}

TEST_F(LandRewardTest, WithoutTheSubjectNothingIsDrawnOrSent) {
    // Only the hero's reference is dropped. The fixture still holds the subject, so the last line
    // can check that its count was left alone.
    hero->loginReward.reset();
    ASSERT_NE(nullptr, open());
    // A single blank, not an empty text, is what the week label shows when there is nothing to
    // draw from.
    EXPECT_EQ(" ", text(screen, CLandRewardLayer::kWeekLabelTag));
    screen->btnscard(cardButton(dayCard(0)));
    screen->GetRewardBtn(cardButton(seriesCard(0)));
    // Even a count handed straight to the screen must not reach a subject that the hero no longer
    // has.
    screen->SynRewardNum(0);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(1u, reward->RewardNum);
}

TEST_F(LandRewardTest, TheButtonsFadeInAfterASecond) {
    ASSERT_NE(nullptr, open());
    for (int tag : CLandRewardLayer::kFadeButtonTags) {
        cocos2d::CCNode* button = getDeepChildByTag(screen, tag);
        ASSERT_NE(nullptr, button) << tag;
        EXPECT_FALSE(button->isVisible()) << tag;
    }
    // The times add up: at 0.9 seconds the buttons are still hidden, at 1.1 they are visible but
    // not yet opaque, and at 1.6 they have reached full opacity. Other tests run 1.6 seconds for
    // the same reason.
    run(0.9f);
    for (int tag : CLandRewardLayer::kFadeButtonTags) EXPECT_FALSE(shown(screen, tag)) << tag;
    run(0.2f);
    for (int tag : CLandRewardLayer::kFadeButtonTags) {
        EXPECT_TRUE(shown(screen, tag)) << tag;
        cocos2d::CCRGBAProtocol* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(getDeepChildByTag(screen, tag));
        ASSERT_NE(nullptr, rgba) << tag;
        EXPECT_LT(rgba->getOpacity(), 255) << tag;
    }
    run(0.5f);
    for (int tag : CLandRewardLayer::kFadeButtonTags)
        EXPECT_EQ(255, dynamic_cast<cocos2d::CCRGBAProtocol*>(getDeepChildByTag(screen, tag))->getOpacity()) << tag;
}

// The opening animation ends in the card guide, only while a card is left.
TEST_F(LandRewardTest, TheAnimationsEndShowsTheCardGuideWhileASignInIsLeft) {
    guideStep(4);
    const struct {
        uint32_t left;
        // The step expected after the animation: 4 with a sign-in left, 0 for no guide at all.
        unsigned int guide;
    } cases[] = {{1, 4}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        reward->RewardNum = c.left;
        ASSERT_NE(nullptr, open());
        // The two runs stand on either side of the one-second mark, so the guide may come neither
        // early nor late.
        run(0.9f);
        EXPECT_EQ(0u, shownGuide(screen));
        run(0.2f);
        EXPECT_EQ(c.guide, shownGuide(screen));
        screen->btnCloseCallback(nullptr);
        frame(0.0f);
    }
}

TEST_F(LandRewardTest, TheCountPacketBuildsTheScreenAndStoresTheCount) {
    // The count arrives before any screen was opened. It builds one and keeps it in the main
    // layer, but does not put it on the stack.
    receive(320, 0);
    EXPECT_EQ(0u, reward->RewardNum);
    CLandRewardLayer* built = mainLayer->getLandRewardLayer();
    ASSERT_NE(nullptr, built);
    EXPECT_FALSE(stacked(built));
    // The sign-in packet shows that screen; a later count draws it again.
    ASSERT_EQ(built, open());
    EXPECT_TRUE(partShown(dayCard(0), CLandRewardLayer::kDayNameTag));
    // A count above 0 turns the cards face down again, so the redraw works in both directions.
    receive(320, 1);
    EXPECT_EQ(1u, reward->RewardNum);
    EXPECT_FALSE(partShown(dayCard(0), CLandRewardLayer::kDayNameTag));
}

// Closing by the close button, the back key or the enter button.
class LandRewardCloseTest : public LandRewardFixture, public ::testing::WithParamInterface<int> {};

// Whichever way the screen is closed, the outcome has to be the same: its own guide goes away,
// step 42 is recorded as done and step 5 appears on the running scene. Both steps are added first,
// since each of them has to be shown at some point.
TEST_P(LandRewardCloseTest, ClosingFinishesTheGuideStepAndHandsOverToTheMissionGuide) {
    guideStep(4);
    guideStep(5);
    ASSERT_NE(nullptr, open());
    screen->callbackShow();
    ASSERT_EQ(4u, shownGuide(screen));
    // Checked before closing, so that the later true can only come from the close itself.
    EXPECT_FALSE(Tessarine::CLeadInfoLayer::HasSaveLead(42));
    switch (GetParam()) {
        case 0:
            screen->btnCloseCallback(nullptr);
            break;
        case 1:
            screen->keyBackClicked();
            break;
        default: {
            cocos2d::CCMenuItem* enter =
                dynamic_cast<cocos2d::CCMenuItem*>(getDeepChildByTag(screen, CLandRewardLayer::kFadeButtonTags[0]));
            ASSERT_NE(nullptr, enter);
            // The enter button is one of those that fade in, so it is pressed only after the fade
            // is over.
            run(1.6f);
            enter->activate();
            break;
        }
    }
    EXPECT_FALSE(stacked(screen));
    EXPECT_TRUE(Tessarine::CLeadInfoLayer::HasSaveLead(42));
    EXPECT_EQ(0u, shownGuide(screen));
    // With no parent given, the guide is looked for on the running scene, as the closed screen can
    // no longer host it.
    EXPECT_EQ(5u, shownGuide(nullptr));
    frame(0.0f);
    // Closing sends no request to the server, whichever way it was done.
    EXPECT_TRUE(takeFrames().empty());
    // The closed screen was released: the next packet builds a new one.
    screen = nullptr;
    EXPECT_NE(nullptr, open());
}

// 0 is the close button, 1 the back key, and 2 falls to the default branch, the enter button.
INSTANTIATE_TEST_SUITE_P(Ways, LandRewardCloseTest, ::testing::Values(0, 1, 2));

class LandRewardRender : public LandRewardFixture {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(LandRewardRender, TheScreenAfterTakingTheMoneyCard) {
    // All of this is set before opening: no sign-in left, the second card taken, and three days
    // counted.
    reward->RewardNum = 0;
    reward->DaynIndex = 1;
    reward->AccumulateDay = 3;
    ASSERT_NE(nullptr, open());
    // Long enough for the opening animation and the fade, so the buttons are fully opaque in the
    // picture.
    run(1.6f);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(1);
    // The pixels are read after the last drawn frame and before saving, so the file holds the
    // finished screen.
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("LandRewardRender", "land_reward"));
    // What the picture is for: every card turned, the money card taken; the
    // week's three days open the first series card, not yet the second.
    EXPECT_EQ("本周累计签到:3天", text(screen, CLandRewardLayer::kWeekLabelTag));
    const char* const names[] = {"经验", "金钱", "元气"};
    for (unsigned int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(names[i], text(dayCard(i), CLandRewardLayer::kDayNameTag));
        EXPECT_TRUE(partShown(dayCard(i), CLandRewardLayer::kDayNameTag));
        EXPECT_EQ(i == 1, partShown(dayCard(i), CLandRewardLayer::kDayTakenTag));
    }
    for (unsigned int k = 0; k < CLandRewardLayer::kSeriesCardCount; ++k) {
        cocos2d::CCMenuItem* button = cardButton(seriesCard(k));
        ASSERT_NE(nullptr, button) << k;
        // Three days lie between the two rows, 2 and 5, so only the first prize is open; no flag
        // is set, so neither card is marked as taken.
        EXPECT_EQ(k == 0, button->isEnabled()) << k;
        EXPECT_FALSE(partShown(seriesCard(k), CLandRewardLayer::kSeriesTakenTag)) << k;
    }
}

}  // namespace landrewardlayer_test
