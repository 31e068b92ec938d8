// The main layer's online-award button: hidden without the hero's award
// subject or a next award, the countdown to the next award turning into
// "可领取" when the clock passes it, the subject's answers redrawing it, the
// press asking for the state and then the award, and the next award's drop
// list shown on the server's time answer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/shared_ptr.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"
#include "net/NetDispatch.h"
#include "subject/QMOnlineAwardSubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/activity/ItemSetlistLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace maingamelayeronlineaward_test {

using main_layer_test_support::MainLayerFixture;
using Tessarine::CMainGameLayer;
using Tessarine::OnlineAwardAttribute;
using Tessarine::QMOnlineAwardSubject;
using Tessarine::theAtt;

const int kAwardButton = 8003;
// The sample bundle's first online-award drop list.
const _GUID kDropList = {0x2C000002, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0x02}};

typedef std::vector<unsigned char> Bytes;

// Builds the expected bytes of a packet that carries nothing but its id, for comparison with the
// captured frames.
Bytes NullFrame(unsigned short id) {
    Tessarine::NetPacket_Null packet(id);
    return test_support::PacketFrame(packet);
}

// Two awards in the table and a subject the hero gets when a test gives it.
class OnlineAwardButton : public MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        // The award table is global, so it is saved here and put back in TearDown().
        savedAwards = theAtt.onlineAwards;
        OnlineAwardAttribute row;
        row.seconds = 60;
        row.itemGuid = kDropList;
        // Two rows make 0 and 1 valid positions for the next award, and 2 the first one past the
        // table.
        theAtt.onlineAwards = {row, row};
        // A fatal failure inside a helper ends only that helper. The wrapper ends SetUp() as well.
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        Tessarine::RegisterOnlineAwardPacketHandlers();
        // Created but not yet given to the hero, so a test can build the layer without a subject
        // first.
        award = stl::shared_ptr<QMOnlineAwardSubject>::make();
    }
    void TearDown() override {
        // The packet handlers are registered statically and would outlive the fixture, so the
        // three ids are cleared one by one.
        for (unsigned short id = 369; id <= 371; ++id)
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        MainLayerFixture::TearDown();
        // Released after the base teardown, so the subject is still there while the layer is taken
        // down.
        award.reset();
        theAtt.onlineAwards = savedAwards;
    }

    CMainGameLayer* build() { return buildLayer(CMainGameLayer::kLayoutPath); }
    // Adding a subject initializes it: values are set after this.
    void giveAward() {
        // The hero needs the subject in both places: in its general list and in the field for the
        // online award.
        ASSERT_TRUE(hero->AddSubject(award));
        hero->onlineAwardSubject = award;
    }
    cocos2d::CCNode* button() { return Tessarine::NodeUtil::getDeepChildByTag(layer, kAwardButton); }
    // Needs a built layer that contains the button, since the button is used without a check. The
    // result is null if child 1 is not a countdown.
    Tessarine::TimeCountCtl* countdown() {
        return dynamic_cast<Tessarine::TimeCountCtl*>(button()->getChildByTag(1));
    }
    std::string countdownText() {
        Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(
            countdown()->getChildByTag(Tessarine::TimeCountCtl::kLabelTag));
        return label && label->getString() ? label->getString() : "<none>";
    }
    bool markerShown() { return button()->getChildByTag(2)->isVisible(); }
    bool green() {
        const cocos2d::ccColor3B c = countdown()->getColor();
        return c.r == cocos2d::ccGREEN.r && c.g == cocos2d::ccGREEN.g && c.b == cocos2d::ccGREEN.b;
    }

    std::vector<OnlineAwardAttribute> savedAwards;
    stl::shared_ptr<QMOnlineAwardSubject> award;
};

TEST_F(OnlineAwardButton, HiddenWithoutTheSubjectOrANextAward) {
    ASSERT_NE(nullptr, build());
    ASSERT_NE(nullptr, button());
    EXPECT_FALSE(button()->isVisible());
    EXPECT_TRUE(takeFrames().empty()) << "no subject, nothing asked";
    // The first layer is removed and the pointer cleared, so the second build starts without it.
    layer->removeFromParentAndCleanup(true);
    layer = nullptr;

    // With the subject, past the table.
    giveAward();
    // The table's last position is 1, so 2 means that every award has been taken and the button
    // has nothing to count towards.
    award->NA = 2;
    ASSERT_NE(nullptr, build());
    EXPECT_FALSE(button()->isVisible());
}

TEST_F(OnlineAwardButton, CountsDownAndOffersTheAwardOnceTheClockPassesIt) {
    giveAward();
    award->CD = 90;
    ASSERT_NE(nullptr, build());
    // The subject alone makes the difference here: the same build without one sends nothing.
    EXPECT_EQ(std::vector<Bytes>{NullFrame(370)}, takeFrames()) << "the build asks for the state";
    ASSERT_TRUE(button()->isVisible());
    // 90 seconds are one minute and thirty seconds.
    EXPECT_EQ("00:01:30", countdownText());
    EXPECT_FALSE(green());
    EXPECT_FALSE(markerShown());

    // The countdown ticks once a second, so it may lag a tick behind.
    run(60.0f);
    const std::string later = countdownText();
    // 90 less 60 leaves 30, or 31 if the last tick has not been drawn yet.
    EXPECT_TRUE(later == "00:00:30" || later == "00:00:31") << later;
    EXPECT_FALSE(markerShown());

    // This brings the total to 92 seconds, past the 90 even with a tick of delay.
    run(32.0f);
    EXPECT_EQ("可领取", countdownText());
    EXPECT_TRUE(green());
    EXPECT_TRUE(markerShown());
}

TEST_F(OnlineAwardButton, ServerAnswersRedrawTheButton) {
    giveAward();
    // With no seconds left the award can be taken as soon as the layer is built, without a tick.
    award->CD = 0;
    ASSERT_NE(nullptr, build());
    EXPECT_TRUE(button()->isVisible());
    EXPECT_EQ("可领取", countdownText());
    EXPECT_TRUE(markerShown());

    // Award taken: the next one in 5 minutes.
    Tessarine::NetPacket_IntIntInt64 next(369);
    // The remaining seconds, so 300 is drawn as 00:05:00. The next field is the position of the
    // next award, and 1 is still inside the table of two.
    next.n1 = 300;
    next.n2 = 1;
    next.n3 = 1700000000;
    test_support::ReceiveGamePacket(*app, next);
    EXPECT_TRUE(button()->isVisible());
    EXPECT_EQ("00:05:00", countdownText());
    EXPECT_FALSE(green());
    EXPECT_FALSE(markerShown());

    // Every award taken.
    Tessarine::NetPacket_IntInt state(370);
    state.n1 = 0;
    // Position 2 is past the table, so the button is hidden even though no waiting time is left.
    state.n2 = 2;
    test_support::ReceiveGamePacket(*app, state);
    EXPECT_FALSE(button()->isVisible());
}

TEST_F(OnlineAwardButton, PressAsksForTheStateThenTheAward) {
    giveAward();
    ASSERT_NE(nullptr, build());
    // Discards the request sent by the build, so the frames compared below come from the press
    // alone.
    takeFrames();
    layer->btnOnlineAwardCallback(nullptr);
    EXPECT_EQ((std::vector<Bytes>{NullFrame(370), NullFrame(369)}), takeFrames());

    // This hero was never given the subject, so the press must stop before sending either request.
    stl::shared_ptr<Tessarine::QMHeroUnit> bare = MakeHero(1, "Bare");
    app->setLeadHero(bare);
    layer->btnOnlineAwardCallback(nullptr);
    EXPECT_TRUE(takeFrames().empty()) << "no subject, nothing sent";
    // Puts the fixture's own hero back before the teardown.
    app->setLeadHero(hero);
}

TEST_F(OnlineAwardButton, ADestroyedLayerHearsNoMoreOfTheAward) {
    // Counted before the layer exists, so the comparison holds whatever number of handlers the
    // subject starts with.
    const size_t before = award->event.size();
    giveAward();
    ASSERT_NE(nullptr, build());
    EXPECT_EQ(before + 1, award->event.size());
    layer->removeFromParentAndCleanup(true);
    layer = nullptr;
    // Runs a few frames so that any release put off until the end of a frame has happened before
    // the count.
    run(0.1f);
    EXPECT_EQ(before, award->event.size());
    // Raises the event once more with the layer gone. A handler left behind would be called on a
    // destroyed object here.
    award->event(award.get());
}

// The server's time answer on the application's own main layer: the next
// award's drop list in the item-set list dialog.
class OnlineAwardDropList : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        savedAwards = theAtt.onlineAwards;
        OnlineAwardAttribute row;
        row.itemGuid = kDropList;
        // With a single row, position 0 has a drop list and 1 is already past the table.
        theAtt.onlineAwards = {row};
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        Tessarine::RegisterOnlineAwardPacketHandlers();
        award = stl::shared_ptr<QMOnlineAwardSubject>::make();
        ASSERT_TRUE(hero->AddSubject(award));
        hero->onlineAwardSubject = award;
    }
    void TearDown() override {
        for (unsigned short id = 369; id <= 371; ++id)
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        OwnMainLayerFixture::TearDown();
        award.reset();
        theAtt.onlineAwards = savedAwards;
    }
    // Null when the dialog was not created or is of another type, so tests check it before use.
    Tessarine::CItemSetlistLayer* dialog() {
        return dynamic_cast<Tessarine::CItemSetlistLayer*>(mainLayer->getItemSetlistLayer());
    }

    std::vector<OnlineAwardAttribute> savedAwards;
    stl::shared_ptr<QMOnlineAwardSubject> award;
};

TEST_F(OnlineAwardDropList, TimeAnswerShowsTheNextAwardsItems) {
    award->NA = 1;
    Tessarine::NetPacket_Int past(371);
    test_support::ReceiveGamePacket(*app, past);
    EXPECT_EQ(1u, award->NA);
    Tessarine::CItemSetlistLayer* shown = dialog();
    // The dialog may be missing or merely hidden; either counts as not opened.
    EXPECT_TRUE(!shown || !shown->isVisible()) << "past the table nothing opens";

    award->NA = 0;
    Tessarine::NetPacket_Int time(371);
    time.n1 = 45;
    test_support::ReceiveGamePacket(*app, time);
    // The answer's number becomes the subject's countdown, besides opening the dialog.
    EXPECT_EQ(45, award->CD);
    shown = dialog();
    ASSERT_NE(nullptr, shown);
    EXPECT_TRUE(shown->isVisible());
    ASSERT_NE(nullptr, shown->getGrid());
    EXPECT_EQ(1u, shown->getGrid()->getUnitCount()) << "the drop list's one item";
}

// The sample main layout offscreen with the award counting down.
class OnlineAwardButtonRender : public OnlineAwardButton {
protected:
    // Switches the inherited fixture to offscreen drawing, which the pixel check below needs.
    bool offscreen() const override { return true; }
};

TEST_F(OnlineAwardButtonRender, ButtonWithIconAndCountdown) {
    const cocos2d::ccColor4B background = cocos2d::ccc4(40, 70, 60, 255);
    // Drawn behind the layer at order -1, so a pixel that still has this colour means that nothing
    // covers it.
    scene->addChild(cocos2d::CCLayerColor::create(background, 1280, 720), -1);
    giveAward();
    // 95 seconds leave time on the clock, so the button is drawn in its counting state.
    award->CD = 95;
    ASSERT_NE(nullptr, build());
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    // Delivered a second time because the frames just drawn may have asked for further pictures.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MainGameLayerOnlineAward", "countdown"));
    cocos2d::CCNode* b = button();
    ASSERT_NE(nullptr, b);
    const cocos2d::CCPoint centre = b->convertToWorldSpace(
        cocos2d::CCPoint(b->getContentSize().width / 2, b->getContentSize().height / 2));
    // Compares the middle of the button with the background, allowing a difference of 6. It shows
    // that something was drawn there, not that it is the right icon.
    EXPECT_FALSE(render_test_support::OffscreenRenderer::colorNear(
        renderer.pixelAtPoint(static_cast<int>(centre.x), static_cast<int>(centre.y)), background, 6));
}

}  // namespace maingamelayeronlineaward_test
