// The famous-person answers through the real receive dispatch: a relation
// change (252/16) stored and shown, or opening the dialog on the person, or
// stored while the dialog shows; a person joining (252/15) with and
// without the show flag; an unknown person; visits starting and ending
// (255); visit times and data (256, 257); the formation in force (258); the
// same frames reaching the open visit and formation pages; and 253 only
// building the dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/NetDispatch.h"
#include "net/packets/FamousPackets.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/hero/FamousFormationLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/FamousPacketHandlers.h"
#include "ui/screens/hero/FamousTestSupport.h"
#include "ui/screens/hero/FamousVisitLayer.h"
#include "ui/screens/hero/FamousVisitSceneLayer.h"
#include "ui/screens/main/CMainGameLayer.h"

namespace famouspackethandlers_test {

using namespace famous_test_support;
using Tessarine::CFamousLayer;
using Tessarine::NetPacket_ChangeFamous;
using Tessarine::NetPacket_FamousVisit;

// Two levels of one formation line of 纪晓岚 and 曾国藩.
const char* const kFormations =
    "<Table IID=\"1680742286262617742\" NextID=\"3\" ReuseID=\"1\" Version=\"1\">"
    "<item ID=\"1\" Guid=\"43000001-0000-0000-0000-000000000001\" nLv=\"1\" "
    "nextFormation=\"43000002-0000-0000-0000-000000000002\" FormationLev1=\"43000001-0000-0000-0000-000000000001\">"
    "<BD MaxLife=\"100\"/></item>"
    "<item ID=\"2\" Guid=\"43000002-0000-0000-0000-000000000002\" nLv=\"2\" "
    "FormationLev1=\"43000001-0000-0000-0000-000000000001\"><BD MaxLife=\"200\"/></item>"
    "</Table>";

// Base of the packet tests. Each test sends an answer with receive(), directly or through change()
// and visit(), and then reads the outcome from famousOf() and from the screens under mainLayer.
// The handlers and the formation table are set up anew for every test, because both are reachable
// from outside the fixture and would otherwise carry over.
class FamousPackets : public FamousFixture {
protected:
    void SetUp() override {
        FamousFixture::SetUp();
        // Returning early leaves the formation swap null and no handler registered, which TearDown
        // copes with: it sets handlers to null and resets an empty pointer.
        if (HasFatalFailure()) return;
        formations.reset(new table_test_support::StoreTableSwap<Tessarine::FormationAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::FormationAttribute>(), kFormations));
        // Needed in every SetUp, because TearDown takes these handlers out again.
        Tessarine::RegisterFamousPacketHandlers();
    }
    void TearDown() override {
        // The dispatch table is static, so handlers left in place would still answer packets in
        // later tests of the same process.
        for (unsigned short id : {252, 253, 255, 256, 257, 258}) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        FamousFixture::TearDown();
        // Done after the base teardown, so the swapped formation records are still there while the
        // rest of the fixture is taken down.
        formations.reset();
    }

    // The frame of zero length runs work put off to the next frame without advancing time. That is
    // why a count-down set to 30 can be read back as exactly 30.
    void receive(Tessarine::NetPacket& packet) {
        test_support::ReceiveGamePacket(*app, packet);
        frame(0.0f);
    }
    void receive(const std::vector<unsigned char>& bytes) {
        // The receive call is given a writable buffer, while the argument is const and often a
        // temporary; the copy provides one.
        std::vector<unsigned char> copy = bytes;
        app->onReceiveClientData(&app->getGameClient(), copy.data(), static_cast<long>(copy.size()));
        frame(0.0f);
    }
    // The order of the parameters is not that of the packet fields: state comes before relation,
    // and the gift flags come last. For a join, valueA and valueB carry the way the person was
    // found.
    void change(unsigned int kind, unsigned int id, unsigned int state, unsigned int relation, bool show,
                unsigned int valueA = 0, unsigned int valueB = 0, unsigned int flags = 0) {
        NetPacket_ChangeFamous packet(252);
        packet.changeKind = kind;
        packet.famousId = id;
        packet.relationState = state;
        packet.giftFlags = flags;
        packet.relationValue = relation;
        packet.valueA = valueA;
        packet.valueB = valueB;
        packet.showFlag = show ? 1 : 0;
        receive(packet);
    }
    // Covers visits that need no guid. valueR is fixed at 4, which the tests read back as
    // visitsMade, and the default q of 3 comes back as visitValue. A meeting names a second person
    // by guid, so its packet is built by hand.
    void visit(unsigned int kind, unsigned int id, unsigned int event = 1, unsigned int p = 2, unsigned int q = 3) {
        NetPacket_FamousVisit packet(255);
        packet.famousId = id;
        packet.kind = kind;
        packet.eventType = event;
        packet.valueP = p;
        packet.valueQ = q;
        packet.valueR = 4;
        receive(packet);
    }
    // Asks about visibility and not existence: several answers build the dialog and leave it
    // hidden.
    bool dialogShown() { return mainLayer->isFamousDialogVisible(); }

    // Held by pointer so that the swap begins in SetUp and ends at a chosen point of TearDown, not
    // with the life of the fixture object.
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::FormationAttribute>> formations;
};

// The three steps build on each other: the dialog is hidden for the first two, and the second one
// opens it for the third.
TEST_F(FamousPackets, RelationChangeIsStoredOrShownDependingOnTheFlagAndTheDialog) {
    // No show flag: stored, the dialog built but left hidden.
    change(NetPacket_ChangeFamous::c_KindRelation, kJi, 2, 180, false);
    ASSERT_NE(nullptr, famousOf().getUnitByID(kJi));
    EXPECT_EQ(180u, famousOf().getUnitByID(kJi)->relation);
    EXPECT_NE(nullptr, mainLayer->getFamousLayer());
    EXPECT_FALSE(dialogShown());

    // The show flag with the dialog hidden: it opens on the person, stored.
    change(NetPacket_ChangeFamous::c_KindRelation, kZeng, 2, 210, true, 0, 0, 1);
    EXPECT_TRUE(dialogShown());
    EXPECT_EQ(210u, famousOf().getUnitByID(kZeng)->relation);
    EXPECT_EQ(2u, famousOf().getUnitByID(kZeng)->relationState);
    EXPECT_EQ(1u, famousOf().getUnitByID(kZeng)->goodsTakenFlag);
    // The dialog has turned to the page that holds this person.
    EXPECT_EQ(kQingPage, mainLayer->getFamousLayer()->getCurrentPage());

    // The show flag with the dialog shown: stored all the same, the dialog
    // left on its page.
    change(NetPacket_ChangeFamous::c_KindRelation, kZeng, 3, 500, true, 0, 0, 3);
    EXPECT_EQ(500u, famousOf().getUnitByID(kZeng)->relation);
    EXPECT_EQ(3u, famousOf().getUnitByID(kZeng)->relationState);
    EXPECT_EQ(3u, famousOf().getUnitByID(kZeng)->goodsTakenFlag);
    EXPECT_TRUE(dialogShown());
    EXPECT_EQ(kQingPage, mainLayer->getFamousLayer()->getCurrentPage());
}

// Both answers carry the show flag, so a dialog that stays hidden shows that an unknown person
// stops the handling before the flag has an effect.
TEST_F(FamousPackets, AnUnknownPersonChangesNothing) {
    change(NetPacket_ChangeFamous::c_KindRelation, kNoPerson, 3, 999, true);
    change(NetPacket_ChangeFamous::c_KindJoin, kNoPerson, 1, 0, true);
    EXPECT_FALSE(dialogShown());
    // 150 is the relation the fixture starts with; neither 999 nor 0 from the two answers may end
    // up on another person.
    EXPECT_EQ(150u, famousOf().getUnitByID(kJi)->relation);
    EXPECT_EQ(nullptr, famousOf().getUnitByID(kNoPerson));
    EXPECT_EQ(2u, famousOf().getRecruited().at(kQingPage).size());
}

TEST_F(FamousPackets, APersonJoinsWithTheWayFoundOnThePersonOnly) {
    // The dialog the handlers reach: the main game layer's.
    mainLayer->openFamousDialog();
    frame(0.0f);
    // cardIds() and cardText() are called without a layer, so the fixture's screen has to point at
    // the dialog that the handlers update.
    screen = mainLayer->getFamousLayer();
    ASSERT_NE(nullptr, screen);
    // The person not yet met comes last, at index 2, which is the index the two state checks use.
    ASSERT_EQ((std::vector<int>{kZeng, kJi, kLin}), cardIds());
    EXPECT_EQ("未结识", cardText(2, F::kCardStateTag));
    // Quiet join: the card list takes the person; the way found stays on the person.
    change(NetPacket_ChangeFamous::c_KindJoin, kLin, 1, 0, false, /*A: way id*/ kJi, /*B: way kind*/ 1);
    const Tessarine::QMFamousUnit* lin = famousOf().getUnitByID(kLin);
    ASSERT_NE(nullptr, lin);
    EXPECT_EQ(1u, lin->relationState);
    EXPECT_EQ(kJi, lin->m_nID);
    EXPECT_EQ(1u, lin->m_nType);
    EXPECT_EQ(0u, person(kLin)->m_nID) << "the shared record is not written";
    // Joining moves the person: once among the recruited, they are no longer found among those not
    // met.
    EXPECT_EQ(nullptr, famousOf().GetNotFamousUnit(kLin));
    EXPECT_EQ((std::vector<int>{kZeng, kJi, kLin}), cardIds());
    EXPECT_EQ("初识", cardText(2, F::kCardStateTag)) << "the card list took the person";
}

TEST_F(FamousPackets, AJoinWithTheShowFlagOpensTheDialog) {
    ASSERT_FALSE(dialogShown());
    change(NetPacket_ChangeFamous::c_KindJoin, kZheng, 1, 0, true);
    EXPECT_TRUE(dialogShown());
    EXPECT_NE(nullptr, famousOf().getUnitByID(kZheng));
    // A second join of the same person changes nothing more.
    change(NetPacket_ChangeFamous::c_KindJoin, kZheng, 1, 0, true, 9, 9);
    // The second join carried 9 and 9, so a 0 here shows that the values of the first join were
    // left alone.
    EXPECT_EQ(0u, famousOf().getUnitByID(kZheng)->m_nID);
}

TEST_F(FamousPackets, VisitsStartAndEndOnlyForTheirKinds) {
    visit(NetPacket_FamousVisit::c_KindStart, kJi, 1, 2, 3);
    const Tessarine::QMFamousUnit* ji = famousOf().getUnitByID(kJi);
    ASSERT_NE(nullptr, ji);
    EXPECT_TRUE(ji->visiting);
    EXPECT_EQ(3u, ji->visitValue) << "an event keeps value Q";
    // The 4 is the valueR that visit() puts into its packets.
    EXPECT_EQ(4u, famousOf().visitsMade);
    ASSERT_EQ(1u, famousOf().getVisitLog().size());

    // Kinds that neither start nor end a visit; 99 is added as a number outside the named ones
    // used here. The visit begun above must survive all three, and the log must not grow.
    for (unsigned int other : {NetPacket_FamousVisit::c_KindFinishForGold, NetPacket_FamousVisit::c_KindBuyVisit, 99u})
        visit(other, kJi);
    EXPECT_TRUE(ji->visiting);
    EXPECT_EQ(1u, famousOf().getVisitLog().size());
    EXPECT_EQ(4u, famousOf().visitsMade);

    visit(NetPacket_FamousVisit::c_KindEnd, kJi);
    EXPECT_FALSE(ji->visiting);
}

TEST_F(FamousPackets, VisitDataTimesFormationsAndTheExchangeTime) {
    // The first number is the kind and the second the value: kind 25 sets the bought visits to 7,
    // and kind 30 with 9 then leaves the 7 in place.
    receive(test_support::IntIntPacketFrame(257, 25, 7));
    EXPECT_EQ(7u, famousOf().boughtVisits);
    receive(test_support::IntIntPacketFrame(257, 30, 9));
    EXPECT_EQ(7u, famousOf().boughtVisits) << "other kinds keep nothing";

    // Visit times rebuild the visit list.
    receive(test_support::IntIntPacketFrame(256, kJi, -5));
    // One entry for each of the two recruited people; the negative time does not drop its person
    // from the list.
    EXPECT_EQ(2u, famousOf().getVisitList().size());

    receive(test_support::IntPacketFrame(258, 1));
    ASSERT_EQ(1u, famousOf().getFormations().size());
    EXPECT_EQ(100, famousOf().battleData.MaxLife.x);
    // Both table rows name the same FormationLev1, so row 2 takes the place of row 1: one
    // formation remains and the life bonus is 200, not 300.
    receive(test_support::IntPacketFrame(258, 2));
    ASSERT_EQ(1u, famousOf().getFormations().size()) << "the next level replaces its line";
    EXPECT_EQ(200, famousOf().battleData.MaxLife.x);
    receive(test_support::IntPacketFrame(258, 77));
    // The table has no row 77, so the formation already in force stays.
    EXPECT_EQ(1u, famousOf().getFormations().size());
}

TEST_F(FamousPackets, FramesReachTheOpenVisitAndFormationPages) {
    using Tessarine::CFamousVisitLayer;
    mainLayer->openFamousDialog();
    frame(0.0f);
    screen = mainLayer->getFamousLayer();
    ASSERT_NE(nullptr, screen);
    // Called with a null sender in place of a tab press; the frame after it lets the page appear
    // before it is fetched.
    screen->btnTabNotMake(nullptr);
    frame(0.0f);
    CFamousVisitLayer* page = screen->getVisitLayer();
    ASSERT_NE(nullptr, page);
    ASSERT_TRUE(page->isVisible());
    // Looks up the card by person and then the part by tag. A missing card or part counts as not
    // shown, so a false result alone does not prove that the part exists.
    auto partShown = [&](unsigned int id, int tag) {
        cocos2d::CCNode* card = page->getCard(id);
        cocos2d::CCNode* part = card ? Tessarine::NodeUtil::getDeepChildByTag(card, tag) : nullptr;
        return part && part->isVisible();
    };
    ASSERT_TRUE(partShown(kJi, CFamousVisitLayer::kCardVisitTag));

    // A goods visit: the card counts down, no scene.
    visit(NetPacket_FamousVisit::c_KindStart, kJi, 1, 0, 3);
    // While the visit runs, the speed-up part takes the place of the visit part on the card.
    EXPECT_FALSE(partShown(kJi, CFamousVisitLayer::kCardVisitTag));
    EXPECT_TRUE(partShown(kJi, CFamousVisitLayer::kCardSpeedTag));
    // The scene need not have been built yet, so null is as good as hidden.
    EXPECT_TRUE(page->getScene() == nullptr || !page->getScene()->isVisible());
    EXPECT_EQ(1u, page->getLogGrid()->getUnits().size());

    // A meeting visit opens the scene.
    NetPacket_FamousVisit meeting(255);
    // This start differs from the goods visit by event type 0, and its guid names kLin as the one
    // met.
    meeting.famousId = kZeng;
    meeting.kind = NetPacket_FamousVisit::c_KindStart;
    meeting.eventType = 0;
    meeting.valueP = 2;
    meeting.guid = FamousGuid(kLin);
    receive(meeting);
    ASSERT_NE(nullptr, page->getScene());
    EXPECT_TRUE(page->getScene()->isVisible());
    // Each start adds one line to the log shown on the page, the goods visit first and then this
    // meeting.
    EXPECT_EQ(2u, page->getLogGrid()->getUnits().size());

    // The end of the first visit, the times of the second and the page's count-down.
    visit(NetPacket_FamousVisit::c_KindEnd, kJi);
    // The end brings the visit part back, so the same person could be visited again.
    EXPECT_TRUE(partShown(kJi, CFamousVisitLayer::kCardVisitTag));
    receive(test_support::IntIntPacketFrame(256, kZeng, 30));
    Tessarine::TimeCountCtl* timer = dynamic_cast<Tessarine::TimeCountCtl*>(
        Tessarine::NodeUtil::getDeepChildByTag(page->getCard(kZeng), CFamousVisitLayer::kCardTimerTag));
    ASSERT_NE(nullptr, timer);
    EXPECT_EQ(30u, timer->getLastSecs());
    // Kind 26 drives the count-down of the page itself, unlike kind 25, which sets the bought
    // visits. The timer is looked up from the page and not from a card.
    receive(test_support::IntIntPacketFrame(257, 26, 500));
    Tessarine::TimeCountCtl* pageTimer = dynamic_cast<Tessarine::TimeCountCtl*>(
        Tessarine::NodeUtil::getDeepChildByTag(page, CFamousVisitLayer::kPageTimerTag));
    ASSERT_NE(nullptr, pageTimer);
    EXPECT_EQ(500u, pageTimer->getLastSecs());

    // The formation tab: the answer to an upgrade marks the line's card.
    screen->btnFormation(nullptr);
    frame(0.0f);
    // This local hides the fixture member of the same name, which holds the table swap.
    Tessarine::CFamousFormationLayer* formations = screen->getFormationLayer();
    ASSERT_NE(nullptr, formations);
    ASSERT_TRUE(formations->isVisible());
    EXPECT_FALSE(page->isVisible());
    receive(test_support::IntPacketFrame(258, 2));
    // The card is still found under tag 1 after level 2 has arrived: row 1 is the first level of
    // the line, while formationId follows the level reached.
    Tessarine::FamousFormationIconCtl* card =
        dynamic_cast<Tessarine::FamousFormationIconCtl*>(formations->getGrid()->getUnitByTag(1));
    ASSERT_NE(nullptr, card) << "the line's card";
    EXPECT_EQ(2, card->formationId) << "shows the level reached";
    EXPECT_NE(nullptr, card->getChildByTag(Tessarine::CFamousFormationLayer::kEffectTag));
}

TEST_F(FamousPackets, ExchangeTimeOnlyBuildsTheDialog) {
    Tessarine::NetPacket_FamousUpdate packet(253);
    packet.value = 5;
    receive(packet);
    EXPECT_NE(nullptr, mainLayer->getFamousLayer());
    EXPECT_FALSE(dialogShown());
    // The answer must not make the client send anything back.
    EXPECT_TRUE(takeFrames().empty());
}

}  // namespace famouspackethandlers_test
