// The visit page: the cards (order, the persons or goods line, the buttons
// of a visiting person), the visit and speed-up requests with the profile
// switch and the value box, the count-down end, the start notice with and
// without the visit scene, the result animation (its step, its animation,
// the talks put back), the log, the synchronising operations and a
// screenshot inside the roster.

#include "ui/screens/hero/FamousVisitLayer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "FamousVisitTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "tables/MissionAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/hero/FamousVisitSceneLayer.h"
#include "ui/screens/hero/FamousVisitTexts.h"
#include "ui/screens/mission/MissionAnimateLayer.h"

namespace famousvisitlayer_test {

using namespace famous_visit_test_support;
using Tessarine::CFamousVisitLayer;
using Tessarine::MessageLayer;
using Tessarine::NetPacket_FamousVisit;
// A request as a pair of person id and kind, the order the expectations below compare in. An end
// request carries the id 0.
typedef std::pair<unsigned int, unsigned int> Request;

const unsigned int kStart = NetPacket_FamousVisit::c_KindStart;
const unsigned int kEnd = NetPacket_FamousVisit::c_KindEnd;
const unsigned int kSpeed = NetPacket_FamousVisit::c_KindFinishForGold;

// ---- the speed-up price ----

TEST(FamousVisitSpeedCost, EveryStartedMinuteCostsAndTheSumSaturates) {
    // One case: the gold per minute, the seconds left and the cost expected for them.
    struct Row {
        unsigned int gold;
        long long seconds;
        unsigned int cost;
    };
    // A begun minute is charged whole: 61 s are two minutes, 2 x 5 = 10, while 60 s are one, 5. An
    // hour at 7 gold gives 60 x 7 = 420. Zero or negative time and a price of 0 cost nothing. The
    // last two rows pass what an unsigned int can hold and must stop at UINT_MAX instead of
    // wrapping; with LLONG_MAX even adding 59 to round up would overflow the seconds.
    const Row rows[] = {
        {5, 61, 10},
        {5, 60, 5},
        {5, 1, 5},
        {5, 0, 0},
        {5, -30, 0},
        {0, 600, 0},
        {7, 3600, 420},
        {UINT_MAX, 61, UINT_MAX},
        {5, LLONG_MAX, UINT_MAX},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CFamousVisitLayer::SpeedCost(row.gold, row.seconds), row.cost)
            << row.gold << " x " << row.seconds;
}

// Adds readers for the page's cards, log lines and result animation. They accept a page, grid or
// layer that is not there and return an empty list, 0 or a marker text, so a missing part shows up
// as a failed expectation and not as a crash.
class FamousVisitLayerTest : public VisitFixture {
protected:
    // Removes the message box if one is up. Cleanup true also stops the box's own actions and
    // timers. Without a box it does nothing.
    void closeBox() {
        if (MessageLayer* shown = box()) shown->removeFromParentAndCleanup(true);
    }

    // The log lines' texts, top first, and which icon each shows (0: none).
    std::vector<std::string> logTexts() {
        // An empty list can mean that there is no page or no log grid, not just that the log has
        // no lines.
        std::vector<std::string> texts;
        Tessarine::CommonGrid* grid = page ? page->getLogGrid() : nullptr;
        for (unsigned int i = 0; grid && i < grid->getUnitCount(); ++i)
            texts.push_back(text(Tessarine::NodeUtil::getDeepChildByTag(grid->getUnit(i), V::kLogTextTag)));
        return texts;
    }
    // Walks the icon tags of one log line and returns the tag of the single visible icon. A
    // missing line gives 0, the same as a line without an icon.
    int logIcon(unsigned int index) {
        Tessarine::CommonGrid* grid = page ? page->getLogGrid() : nullptr;
        cocos2d::CCNode* line = grid ? grid->getUnit(index) : nullptr;
        int shown = 0;
        for (int tag = V::kLogFirstIconTag; line && tag <= V::kLogLastIconTag; ++tag) {
            cocos2d::CCNode* icon = Tessarine::NodeUtil::getDeepChildByTag(line, tag);
            // A second visible icon turns the result into -1, and it stays -1 for further ones, so
            // a line showing two icons can match no expected tag.
            if (icon && icon->isVisible()) shown = shown ? -1 : tag;
        }
        return shown;
    }
    // The person ids in grid order, read from the cards' tags, which the page sets to the id of
    // the person shown.
    std::vector<int> cardOrder() {
        std::vector<int> ids;
        Tessarine::CommonGrid* grid = page ? page->getCardGrid() : nullptr;
        for (unsigned int i = 0; grid && i < grid->getUnitCount(); ++i)
            ids.push_back(grid->getUnit(i)->getTag());
        return ids;
    }
    // The relation step the result animation shows: title and text.
    std::string stepPart(int tag) {
        // A missing layer, a missing part and a hidden part all read "<hidden>", so the
        // expectation for a failed meeting holds whether the step is left out or switched off.
        Tessarine::MissionAnimateLayer* layer = page ? page->getResultAnimation() : nullptr;
        cocos2d::CCNode* part = layer ? Tessarine::NodeUtil::getDeepChildByTag(layer, tag) : nullptr;
        if (!part || !part->isVisible()) return "<hidden>";
        return text(part);
    }
    // The return value copies the characters while the string made by _Guid2StringA still exists.
    static std::string guidText(const _GUID& guid) { return _Guid2StringA(guid).c_str(); }
    std::string playedAnimation() {
        // Gives the GUID of the record being played. A hidden layer counts as playing nothing even
        // if it still holds a record, so the tests can ask again after the scene or the animation
        // has been closed.
        Tessarine::MissionAnimateLayer* layer = page ? page->getResultAnimation() : nullptr;
        if (!layer || !layer->isVisible() || !layer->getCurrentRecord()) return "<none>";
        return guidText(layer->getCurrentRecord()->Guid);
    }
    // A person who set out and came back with result, having met `met`.
    void visited(unsigned int id, unsigned int result, unsigned int met) {
        // Writes the outcome straight into the unit: event 0 is a meeting, the value is its result
        // (2 liked more, 1 newly acquainted, 0 turned away), and the goods field holds the GUID of
        // the person met. No log entry is added. A failed assertion leaves just this helper, and
        // the calling test goes on.
        Tessarine::QMFamousUnit* unit = famousOf().getUnitByID(id);
        ASSERT_NE(nullptr, unit);
        unit->visitEvent = 0;
        unit->visitValue = result;
        unit->visitGoods = FamousGuid(met);
    }
};

// ---- the cards ----

TEST_F(FamousVisitLayerTest, CardsListAcquaintedPersonsByQualityWithWhomTheyMayMeetOrWhatTheyBring) {
    ASSERT_NE(nullptr, openPage());
    EXPECT_EQ(cardOrder(), (std::vector<int>{kZeng, kJi})) << "quality 4 before 3; only acquainted persons";
    EXPECT_EQ(text(partOf(kJi, V::kCardNameTag)), "纪晓岚");
    // 纪晓岚 may still meet two persons; the line takes the colour of the last.
    EXPECT_EQ(text(partOf(kJi, V::kCardLineTag)), "名人:戚继光 林则徐 ");
    Tessarine::CTTFLabel* line = dynamic_cast<Tessarine::CTTFLabel*>(partOf(kJi, V::kCardLineTag));
    ASSERT_NE(nullptr, line);
    // The last name in the line is 林则徐, whose quality is 2; 戚继光 before him has quality 3.
    const cocos2d::ccColor3B blue = F::GetColorByQuality(2);
    EXPECT_TRUE(line->getColor().r == blue.r && line->getColor().g == blue.g && line->getColor().b == blue.b);
    // Everyone 曾国藩 may meet is acquainted: the goods alone, no prefix.
    EXPECT_EQ(text(partOf(kZeng, V::kCardLineTag)), "玉如意 古琴 ");

    // Nobody is away yet, so both cards show the visit button, with the speed-up button and the
    // count-down hidden.
    for (unsigned int id : {kJi, kZeng}) {
        EXPECT_TRUE(partShown(id, V::kCardVisitTag)) << id;
        EXPECT_FALSE(partShown(id, V::kCardSpeedTag)) << id;
        EXPECT_FALSE(partShown(id, V::kCardTimerTag)) << id;
    }
}

TEST_F(FamousVisitLayerTest, QualityFivePastTheNamedQualitiesLeavesTheLine) {
    // A visitor of quality 5 shows its name alone.
    edit(kJi).Quality = 5;
    // A listed person of quality 5 stops the line before it is written.
    edit(kZeng).FamousGuids = {FamousGuid(kLin), FamousGuid(kZheng)};
    // The page opens after the records are changed, so the cards are sorted and filled from the
    // new values.
    ASSERT_NE(nullptr, openPage());
    // 纪晓岚's 5 now beats 曾国藩's 4, which reverses the usual order of the two cards.
    EXPECT_EQ(cardOrder(), (std::vector<int>{kJi, kZeng}));
    EXPECT_EQ(text(partOf(kJi, V::kCardNameTag)), "纪晓岚");
    EXPECT_EQ(text(partOf(kJi, V::kCardLineTag)), " ");
    EXPECT_EQ(text(partOf(kZeng, V::kCardNameTag)), "曾国藩");
    EXPECT_EQ(text(partOf(kZeng, V::kCardLineTag)), " ");
}

TEST_F(FamousVisitLayerTest, VisitButtonAsksTheServer) {
    ASSERT_NE(nullptr, openPage());
    page->btnClickVisit(kJi, V::kVisitEvent);
    EXPECT_EQ(page->getClickedId(), static_cast<unsigned int>(kJi));
    // Reading takes the requests out: the check for an empty list further down holds because this
    // one has been consumed. Later tests rely on the same when they compare one click at a time.
    EXPECT_EQ(visitRequests(), (std::vector<Request>{{kJi, kStart}}));
    // A person no longer acquainted, or none at all: nothing asked.
    page->btnClickVisit(kLin, V::kVisitEvent);
    // 林则徐 has a table record but is not acquainted, while this id has no record at all. Both must
    // stop before a request is sent.
    page->btnClickVisit(kNoPerson, V::kVisitEvent);
    EXPECT_TRUE(visitRequests().empty());
}

TEST_F(FamousVisitLayerTest, ShowingOffersTheVisitGuideOnTheFirstCardAndAVisitClosesIt) {
    // The guide has to stand at this step before the page is shown, because showing the page is
    // what offers it.
    guideStep(V::kGuideVisitStep);
    ASSERT_NE(nullptr, open());
    page = screen->getVisitLayer();
    // The page is taken from the roster or built from its layout here, without openPage(), so that
    // the test itself decides when it becomes visible.
    if (!page)
        page =
            Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<V>(F::kVisitLayoutPath, screen);
    ASSERT_NE(nullptr, page);
    // Hidden first, so that the next call is a real change from hidden to visible and the guide
    // can be seen to depend on it.
    page->setVisible(false);
    EXPECT_EQ(shownGuide(), 0u) << "not on a hidden page";
    page->setVisible(true);
    EXPECT_EQ(shownGuide(), static_cast<unsigned int>(V::kGuideVisitStep));
    EXPECT_TRUE(Tessarine::CLeadInfoLayer::HasSaveLead(V::kGuideVisitStep)) << "shown once, then done";
    // 曾国藩's is the first card, being of the higher quality, and so the one the guide points at.
    page->btnClickVisit(kZeng, V::kVisitEvent);
    EXPECT_EQ(shownGuide(), 0u);
}

// ---- a visit's start, its scene and its result ----

TEST_F(FamousVisitLayerTest, StartShowsTheCountDownAndOnlyAMeetingOpensTheScene) {
    struct Row {
        unsigned int type;
        bool scene;
    };
    // Type 0, the meeting, comes last: a scene opened by it would still be visible in the rows
    // that expect none, and the checks after the loop need it open.
    const Row rows[] = {{1, false}, {2, false}, {0, true}};
    ASSERT_NE(nullptr, openPage());
    for (const Row& row : rows) {
        // Brings the person home from the row before, so that the next start finds no visit
        // running. In the first row there is nothing to end, and the result is not looked at.
        famousOf().EndVisitSuccess(kJi);
        // After the id come the visit's type, its result, the amount and the GUID of the goods or
        // of the person met.
        startVisit(kJi, row.type, 1, 3, FamousGuid(kLin));
        EXPECT_FALSE(partShown(kJi, V::kCardVisitTag)) << row.type;
        EXPECT_TRUE(partShown(kJi, V::kCardSpeedTag)) << row.type;
        ASSERT_NE(nullptr, timerOf(kJi));
        EXPECT_TRUE(timerOf(kJi)->isVisible());
        EXPECT_EQ(timerOf(kJi)->getLastSecs(), kVisitSeconds) << row.type;
        EXPECT_EQ(page->getLastPerson(), famousOf().getUnitByID(kJi));
        // The scene may not exist yet in the first two rows; a null scene counts as not shown.
        Tessarine::CVistSceneLayer* scene = page->getScene();
        EXPECT_EQ(scene && scene->isVisible(), row.scene) << row.type;
    }
    Tessarine::CVistSceneLayer* scene = page->getScene();
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(scene->getParent(), page);
    EXPECT_EQ(scene->getOwner(), page);
    EXPECT_EQ(scene->m_nId, static_cast<unsigned int>(kJi));
    EXPECT_EQ(scene->m_nKind, 0u);
    // No time has been run since the start, so the scene's timer still holds its full length.
    EXPECT_EQ(page->getSceneTimer()->getLastSecs(), V::kSceneSeconds);
    EXPECT_EQ(logTexts().size(), 3u) << "the log is rebuilt on every start";
}

TEST_F(FamousVisitLayerTest, TheSceneClosesAfterThreeSecondsAndTheResultPlays) {
    ASSERT_NE(nullptr, openPage());
    // Result 2, which must end in the animation numbered 7 once the scene has closed.
    startVisit(kJi, 0, 2, 0, FamousGuid(kLin));
    ASSERT_NE(nullptr, page->getScene());
    run(2.0f);
    EXPECT_TRUE(page->getScene()->isVisible());
    EXPECT_EQ(playedAnimation(), "<none>");
    // 2.0 s and 1.5 s make 3.5 s, past the three seconds of the scene. The first step checks that
    // nothing plays too early.
    run(1.5f);
    EXPECT_FALSE(page->getScene()->isVisible());
    EXPECT_EQ(playedAnimation(), "CA000007-0000-0000-0000-000000000007");
    EXPECT_EQ(page->getResultAnimation()->getParent(), screen) << "under the roster";
}

TEST_F(FamousVisitLayerTest, ClosingTheSceneEarlyPlaysTheResultAtOnce) {
    ASSERT_NE(nullptr, openPage());
    startVisit(kJi, 0, 0, 0, FamousGuid(kLin));
    // Hiding the scene is what closes it. The result, here 0 for being turned away, must play
    // within this call, with no time run in between.
    page->getScene()->setVisible(false);
    EXPECT_EQ(playedAnimation(), "CA000008-0000-0000-0000-000000000008");
    // The stopped timer plays nothing more.
    Tessarine::MissionAnimateLayer* layer = page->getResultAnimation();
    // The animation is hidden by hand and then more than the scene's three seconds pass. A timer
    // still running would show the layer again.
    layer->setVisible(false);
    run(4.0f);
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(FamousVisitLayerTest, ResultStepAndAnimationByResultAndAcquaintance) {
    struct Row {
        unsigned int result;
        unsigned int met;
        uint32_t relation;  // of a person not yet acquainted
        const char* animation;
        const char* title;
        const char* step;
    };
    // 纪晓岚 gains 30; every person's first threshold is 100.
    const Row rows[] = {
        {2, kLin, 120, "CA000007-0000-0000-0000-000000000007", "林则徐", "120/100"},
        {1, kLin, 60, "CA000009-0000-0000-0000-000000000009", "林则徐", "60/100"},
        {1, kZeng, 0, "CA000009-0000-0000-0000-000000000009", "曾国藩", "100/100"},
        {2, kZeng, 0, "CA000007-0000-0000-0000-000000000007", "曾国藩", "100/100"},
        {0, kLin, 120, "CA000008-0000-0000-0000-000000000008", "<hidden>", "<hidden>"},
    };
    // For a person not yet acquainted the step shows the stored relation over the first threshold,
    // as in 120/100 and 60/100, without adding the 30. For an acquainted one it shows the full
    // threshold, 100/100, although 曾国藩's own relation in the hero's page is 40.
    ASSERT_NE(nullptr, openPage());
    for (const Row& row : rows) {
        visited(kJi, row.result, row.met);
        // 曾国藩 is acquainted and not among the not yet acquainted, so the lookup finds nothing for
        // him and the relation column of his rows goes unused.
        if (Tessarine::QMFamousUnit* other = famousOf().GetNotFamousUnit(row.met))
            other->relation = row.relation;
        page->SetId(kJi, 0);
        EXPECT_EQ(playedAnimation(), row.animation) << row.result << "/" << row.met;
        EXPECT_EQ(stepPart(402), row.title) << row.result << "/" << row.met;
        EXPECT_EQ(stepPart(406), row.step) << row.result << "/" << row.met;
        page->getResultAnimation()->close();
    }
    // What the page shows is what the step gives.
    const Tessarine::famous_visit_texts::MeetStep step =
        Tessarine::famous_visit_texts::VisitMeetStep(*person(kJi), *person(kZeng), 0, true);
    EXPECT_EQ(std::string(step.text.c_str()), "100/100");
    // No acquainted person with that id: nothing plays.
    page->SetId(kLin, 0);
    EXPECT_EQ(playedAnimation(), "<none>");
}

TEST_F(FamousVisitLayerTest, TalksAreRewrittenForThePersonsAndPutBackWhenTheAnimationEnds) {
    ASSERT_NE(nullptr, openPage());
    // Copies words, head and name of each talk into plain strings. Keeping the record itself would
    // not do, since the page rewrites that same record and a comparison would always find it equal
    // to itself.
    const auto talksOf = [](const Tessarine::MissionAnimateAttribute* script) {
        std::vector<std::string> talks;
        for (const Tessarine::MissionAnimateAttribute_SingleTalk& talk : script->talks)
            talks.push_back(std::string(talk.Words.c_str()) + "|" + talk.Head.c_str() + "|" +
                            talk.Name.c_str());
        return talks;
    };
    // The same shared list the page plays from, as the check on the current record's address shows
    // below.
    const Tessarine::_AttributeList<Tessarine::MissionAnimateAttribute>& scripts =
        Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::MissionAnimateAttribute>(
            "db/MissionAnimateAttribute.xml");
    const char* const guids[] = {"CA000007-0000-0000-0000-000000000007",
                                 "CA000008-0000-0000-0000-000000000008",
                                 "CA000009-0000-0000-0000-000000000009"};
    // Taken before the first result is played, while the talks still have the wording of the
    // table.
    std::vector<std::vector<std::string>> tables;
    for (const char* guid : guids) {
        const Tessarine::MissionAnimateAttribute* script = scripts.FindAttributeByGuid(_String2Guid(guid));
        ASSERT_NE(nullptr, script) << guid;
        tables.push_back(talksOf(script));
    }

    visited(kJi, 2, kLin);
    page->SetId(kJi, 0);
    Tessarine::MissionAnimateLayer* layer = page->getResultAnimation();
    ASSERT_NE(nullptr, layer);
    Tessarine::MissionAnimateAttribute* script = layer->getCurrentRecord();
    ASSERT_NE(nullptr, script);
    // Guards the fixed indexes 0, 2 and 3 used below.
    ASSERT_GT(script->talks.size(), 4u);
    EXPECT_EQ(scripts.FindAttributeByGuid(script->Guid), script) << "the shared table record is what plays";
    EXPECT_EQ(std::string(script->talks[0].Words.c_str()), "听闻林则徐在此，特来拜访。");
    EXPECT_EQ(std::string(script->talks[0].Name.c_str()), "纪晓岚");
    EXPECT_EQ(std::string(script->talks[2].Name.c_str()), "林则徐");
    EXPECT_EQ(std::string(script->talks[3].Words.c_str()), "多谢纪晓岚引荐！");

    // Every result plays and ends; each table is as it was.
    layer->close();
    // All three results are played to their end, so each of the three scripts is rewritten and
    // restored. Result 2 comes round a second time and so also starts from restored talks.
    for (unsigned int result : {1u, 0u, 2u}) {
        visited(kJi, result, kLin);
        page->SetId(kJi, 0);
        page->getResultAnimation()->close();
    }
    // A talk left rewritten would carry these two persons' names into the next meeting, since the
    // record is shared.
    for (size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ(talksOf(scripts.FindAttributeByGuid(_String2Guid(guids[i]))), tables[i]) << guids[i];
}

TEST_F(FamousVisitLayerTest, ASuccessfulMeetingRemembersThePersonWhenItsAnimationEnds) {
    ASSERT_NE(nullptr, openPage());
    visited(kJi, 0, kLin);
    page->SetId(kJi, 0);
    // The last person is settled when the animation ends, so the animation has to be closed before
    // looking.
    page->getResultAnimation()->close();
    EXPECT_EQ(page->getLastPerson(), nullptr) << "a failed meeting has no follow-up";
    visited(kJi, 2, kLin);
    page->SetId(kJi, 0);
    page->getResultAnimation()->close();
    EXPECT_EQ(page->getLastPerson(), famousOf().getUnitByID(kJi));
}

// ---- speed-up and the count-down ----

TEST_F(FamousVisitLayerTest, SpeedUpWithTheQuestionSwitchedOffPaysAtOnce) {
    ASSERT_NE(nullptr, openPage());
    startVisit(kJi, 1, 0, 2);
    takeFrames();
    // A "1" under the person's own key in the profile means that the question is switched off for
    // that person.
    app->getProfile().AddAttribEx(speedKey(kJi).c_str()) = "1";
    page->btnClickVisit(kJi, V::kSpeedEvent);
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(visitRequests(), (std::vector<Request>{{kJi, kSpeed}}));
    // The price is the count-down's: more than the hero's 1000 gold asks for a charge instead.
    edit(kJi).nVisitAddSpeedGold = 1000;
    // With the whole 300 s left, five minutes at 1000 gold come to 5000, more than the 1000 held.
    // Switching the question off does not skip this check, and no request may go out.
    page->btnClickVisit(kJi, V::kSpeedEvent);
    EXPECT_TRUE(visitRequests().empty());
    // Clears away the box that the refused payment may have left.
    closeBox();
}

TEST_F(FamousVisitLayerTest, SpeedUpAsksWithThePriceAndTheAnswerDecides) {
    ASSERT_NE(nullptr, openPage());
    startVisit(kJi, 1, 0, 2);
    // A second person away, so that the remembered answer can be seen to belong to one person and
    // not to both.
    startVisit(kZeng, 1, 0, 2);
    run(239.5f);  // 61 s left of 纪晓岚's 300
    takeFrames();
    page->btnClickVisit(kJi, V::kSpeedEvent);
    // 300 - 239.5 leaves 60.5 s, shown as 61 and charged as two begun minutes: 2 x 5 = 10 gold.
    // One second less would make it 5.
    EXPECT_EQ(boxText(), "此次加速需要10个元宝，你确定要加速吗？");
    EXPECT_TRUE(visitRequests().empty()) << "nothing before the answer";

    // OK with the switch left on: paid, not remembered.
    ASSERT_NE(nullptr, box());
    // The box's answer is given by calling its close handler with the result bits, in place of a
    // tap on a button.
    box()->onCloseMessageBox(MessageLayer::kResultFirst);
    EXPECT_EQ(visitRequests(), (std::vector<Request>{{kJi, kSpeed}}));
    EXPECT_EQ(std::string(app->getProfile().FindAttribValueEx(speedKey(kJi).c_str()).c_str()), "");
    // Cancel with the switch off: remembered for that person only, nothing paid.
    page->btnClickVisit(kZeng, V::kSpeedEvent);
    ASSERT_NE(nullptr, box());
    // The answer and the switch are separate bits of one value. Cancelling stops the payment but
    // must not lose the choice not to be asked again.
    box()->onCloseMessageBox(MessageLayer::kResultSecond | MessageLayer::kResultSwitchOff);
    EXPECT_TRUE(visitRequests().empty());
    EXPECT_EQ(std::string(app->getProfile().FindAttribValueEx(speedKey(kZeng).c_str()).c_str()), "1");
    EXPECT_EQ(std::string(app->getProfile().FindAttribValueEx(speedKey(kJi).c_str()).c_str()), "");
    // His key is now set, so this click pays without a box, even though the last answer was a
    // cancel.
    page->btnClickVisit(kZeng, V::kSpeedEvent);
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(visitRequests(), (std::vector<Request>{{kZeng, kSpeed}}));
    // OK with the switch off: paid and remembered.
    page->btnClickVisit(kJi, V::kSpeedEvent);
    // 纪晓岚 is still asked here, because his earlier OK left the switch on.
    ASSERT_NE(nullptr, box());
    box()->onCloseMessageBox(MessageLayer::kResultFirst | MessageLayer::kResultSwitchOff);
    EXPECT_EQ(visitRequests(), (std::vector<Request>{{kJi, kSpeed}}));
    EXPECT_EQ(std::string(app->getProfile().FindAttribValueEx(speedKey(kJi).c_str()).c_str()), "1");
}

TEST_F(FamousVisitLayerTest, SpeedUpOfAPersonNotAcquaintedDoesNothing) {
    ASSERT_NE(nullptr, openPage());
    // Neither a person who is not acquainted nor an id without a record may bring up the question.
    for (unsigned int id : {static_cast<unsigned int>(kLin), static_cast<unsigned int>(kNoPerson)}) {
        page->btnClickVisit(static_cast<int>(id), V::kSpeedEvent);
        EXPECT_EQ(box(), nullptr) << id;
    }
    EXPECT_TRUE(visitRequests().empty());
}

TEST_F(FamousVisitLayerTest, CountDownEndAsksToEndThatVisit) {
    ASSERT_NE(nullptr, openPage());
    startVisit(kZeng, 1, 0, 2);
    startVisit(kJi, 1, 0, 2);
    takeFrames();
    // Runs past the full length of both visits, with 1.5 s to spare for the last tick.
    run(static_cast<float>(kVisitSeconds) + 1.5f);
    // The server is told to end the running visit (two count-downs ran out).
    EXPECT_EQ(visitRequests(), (std::vector<Request>{{0, kEnd}, {0, kEnd}}));
}

// ---- synchronising operations ----

TEST_F(FamousVisitLayerTest, VisitEndShowsTheVisitButtonAgainAndRefreshesTheDots) {
    ASSERT_NE(nullptr, openPage());
    startVisit(kJi, 1, 0, 2);
    cocos2d::CCNode* tab = Tessarine::NodeUtil::getDeepChildByTag(screen, F::kVisitTabTag);
    cocos2d::CCNode* dot = tab ? tab->getChildByTag(F::kTabDotTag) : nullptr;
    ASSERT_NE(nullptr, dot);
    // Hidden by hand, so that the final check can hold only if VisitEnd refreshes the dots.
    dot->setVisible(false);
    // The visit is ended in the subject first; VisitEnd then redraws the card and the dots from
    // that state.
    ASSERT_TRUE(famousOf().EndVisitSuccess(kJi));
    page->VisitEnd(kJi);
    EXPECT_TRUE(partShown(kJi, V::kCardVisitTag));
    EXPECT_FALSE(partShown(kJi, V::kCardSpeedTag));
    EXPECT_FALSE(partShown(kJi, V::kCardTimerTag));
    EXPECT_TRUE(dot->isVisible()) << "visits left and no one away";
}

TEST_F(FamousVisitLayerTest, TimeSynchronisationRestartsTheCountDownWhoseEndAlsoRefreshes) {
    ASSERT_NE(nullptr, openPage());
    startVisit(kJi, 1, 0, 2);
    // Replaces the 300 s set by the start with 20.
    page->UpdateVisitTime(kJi, 20);
    ASSERT_NE(nullptr, timerOf(kJi));
    EXPECT_EQ(timerOf(kJi)->getLastSecs(), 20u);
    cocos2d::CCNode* tab = Tessarine::NodeUtil::getDeepChildByTag(screen, F::kVisitTabTag);
    cocos2d::CCNode* dot = tab ? tab->getChildByTag(F::kTabDotTag) : nullptr;
    ASSERT_NE(nullptr, dot);
    // Ended in the subject beforehand, so that nobody counts as away when the count-down runs out
    // and the dot may come back. The count-down on the card keeps running and still sends its
    // request.
    famousOf().EndVisitSuccess(kJi);
    dot->setVisible(false);
    takeFrames();
    run(21.5f);
    EXPECT_EQ(visitRequests(), (std::vector<Request>{{0, kEnd}}));
    EXPECT_TRUE(dot->isVisible()) << "the end refreshed the roster's dots";
    // A person without a card: nothing.
    page->UpdateVisitTime(kLin, 20);
}

TEST_F(FamousVisitLayerTest, VisitDataSetsThePageCountDownOnlyForItsKindAndRebuildsTheLog) {
    ASSERT_NE(nullptr, openPage());
    Tessarine::TimeCountCtl* timer =
        Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::TimeCountCtl>(page, V::kPageTimerTag);
    ASSERT_NE(nullptr, timer);
    // 26 is the kind that sets the page's count-down. With 25 the value 500 must be ignored and
    // the timer stays at 0.
    page->UpdateVisitData(25, 500);
    EXPECT_EQ(timer->getLastSecs(), 0u);
    page->UpdateVisitData(26, 3600);
    EXPECT_EQ(timer->getLastSecs(), 3600u);
    unsigned int event = 2, success = 0, id = kJi, money = 0;
    _GUID none = {};
    // Goes straight to the subject, which records the result without touching the page: the log
    // stays empty until UpdateVisitData rebuilds it, and kind 25 is enough for that.
    famousOf().VisitStartSuccess(event, success, id, money, none, 0);
    EXPECT_TRUE(logTexts().empty());
    page->UpdateVisitData(25, 1);
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"纪晓岚寻访途中一无所获。"}));
}

// ---- the log ----

TEST_F(FamousVisitLayerTest, LogLinesByTypeAndResultNewestFirst) {
    // One recorded visit with the icon tag and the line expected for it. The goods GUID names a
    // person for type 0 and an item for type 1.
    struct Row {
        unsigned int type;
        unsigned int result;
        unsigned int amount;
        _GUID goods;
        int icon;
        const char* text;
    };
    const _GUID jade = itemGuid(famous_detail_test_support::kJade);
    // A GUID that no person record and no item record carries.
    const _GUID unknown = FamousGuid(kNoPerson);
    // A meeting with an unknown person leaves both text and icon out, while unknown goods lose the
    // text but keep icon 4. Type 7 has no line of its own and shows neither.
    const Row rows[] = {
        {0, 2, 0, FamousGuid(kLin), 2, "纪晓岚寻访途中偶遇林则徐，二人相谈甚欢，林则徐对你的好感大增。"},
        {0, 1, 0, FamousGuid(kLin), 2, "纪晓岚寻访途中结识了林则徐，林则徐愿与你结交。"},
        {0, 0, 0, FamousGuid(kLin), 3, "纪晓岚前去拜访林则徐，却吃了闭门羹。"},
        {0, 2, 0, unknown, 0, " "},
        {1, 0, 3, jade, 4, "纪晓岚寻访归来，带回了3个玉如意。"},
        {1, 0, 3, unknown, 4, ""},
        {2, 0, 0, _GUID(), 5, "纪晓岚寻访途中一无所获。"},
        {3, 0, 250, _GUID(), 6, "纪晓岚寻访途中遭遇山贼，损失了250铜钱。"},
        {7, 0, 0, _GUID(), 0, ""},
    };
    ASSERT_NE(nullptr, openPage());
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        unsigned int event = row.type, success = row.result, id = kJi, money = row.amount;
        _GUID goods = row.goods;
        ASSERT_TRUE(famousOf().VisitStartSuccess(event, success, id, money, goods, 0));
        // Put in front, because the log lists the newest visit first.
        expected.insert(expected.begin(), row.text);
    }
    page->InitVisitEventList();
    std::vector<std::string> texts = logTexts();
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // A line left empty keeps no text of its own.
        if (expected[i].empty() || expected[i] == " ")
            EXPECT_TRUE(texts[i].empty() || texts[i] == " ") << i << ": " << texts[i];
        else
            EXPECT_EQ(texts[i], expected[i]) << i;
        EXPECT_EQ(logIcon(static_cast<unsigned int>(i)), rows[texts.size() - 1 - i].icon) << i;
    }
}

TEST_F(FamousVisitLayerTest, TheTwentiethResultDropsTheOldest) {
    ASSERT_NE(nullptr, openPage());
    // The amount lost numbers the visits from 1 to 20, so the texts tell which of them are still
    // in the log.
    for (unsigned int n = 1; n <= 20; ++n) {
        unsigned int event = 3, success = 0, id = kJi, money = n;
        _GUID none = {};
        ASSERT_TRUE(famousOf().VisitStartSuccess(event, success, id, money, none, 0));
    }
    page->InitVisitEventList();
    const std::vector<std::string> texts = logTexts();
    // The log holds 19 results. The twentieth pushes out the one with amount 1, leaving 20 at the
    // top and 2 at the bottom.
    ASSERT_EQ(texts.size(), 19u);
    EXPECT_EQ(texts.front(), "纪晓岚寻访途中遭遇山贼，损失了20铜钱。");
    EXPECT_EQ(texts.back(), "纪晓岚寻访途中遭遇山贼，损失了2铜钱。");
}

// ---- building ----

TEST_F(FamousVisitLayerTest, ThePageWithoutItsPartsIsNotBuilt) {
    ASSERT_NE(nullptr, openPage());
    EXPECT_NE(nullptr, page->getSceneTimer());
    EXPECT_NE(nullptr, page->getCardGrid());
    EXPECT_NE(nullptr, page->getLogGrid());
    // No layout: no scene timer, lists or node.
    V* bare = V::create();
    ASSERT_NE(nullptr, bare);
    // create() still gives an object without a layout; it is initAfterCreate() that reports the
    // missing parts, and the lists stay null.
    EXPECT_FALSE(bare->initAfterCreate());
    EXPECT_EQ(nullptr, bare->getCardGrid());
}

// ---- screenshot ----

class FamousVisitLayerRender : public FamousVisitLayerTest {
protected:
    // Overridden in this subclass alone, so the tests of FamousVisitLayerTest keep the base's
    // answer.
    bool offscreen() const override { return true; }
};

TEST_F(FamousVisitLayerRender, VisitPageInsideTheRoster) {
    ASSERT_NE(nullptr, openPage());
    startVisit(kJi, 1, 0, 3, itemGuid(famous_detail_test_support::kJade));
    unsigned int event = 0, success = 2, id = kZeng, money = 0;
    _GUID met = FamousGuid(kLin);
    // 曾国藩's two results are put into the subject directly and each is ended at once, so he is home
    // for the picture while both remain in the log.
    famousOf().VisitStartSuccess(event, success, id, money, met, 0);
    famousOf().EndVisitSuccess(kZeng);
    event = 3, success = 0, id = kZeng, money = 120;
    _GUID none = {};
    famousOf().VisitStartSuccess(event, success, id, money, none, 0);
    famousOf().EndVisitSuccess(kZeng);
    // Needed because the direct calls above bypass the page, whose log would otherwise lack these
    // two lines.
    page->InitVisitEventList();
    page->UpdateVisitData(26, 5400);
    screen->UpdateVisitUI();
    screen->SetTabIndex(1);
    // Lets the page settle for the picture. Five seconds are far less than the 300 of 纪晓岚's visit,
    // so he is still away.
    run(5.0f);
    snapView("FamousVisitLayerRender", "visit_page");
    // What the picture is for: the two acquainted persons' cards, 纪晓岚
    // away (his count-down and speed-up in place of the visit button),
    // 曾国藩 home; the log of the results, newest first.
    EXPECT_EQ((std::vector<int>{kZeng, kJi}), cardOrder());
    EXPECT_EQ("曾国藩", text(partOf(kZeng, V::kCardNameTag)));
    EXPECT_EQ("纪晓岚", text(partOf(kJi, V::kCardNameTag)));
    EXPECT_FALSE(partShown(kJi, V::kCardVisitTag));
    EXPECT_TRUE(partShown(kJi, V::kCardSpeedTag));
    EXPECT_TRUE(partShown(kJi, V::kCardTimerTag));
    EXPECT_TRUE(partShown(kZeng, V::kCardVisitTag));
    EXPECT_FALSE(partShown(kZeng, V::kCardSpeedTag));
    EXPECT_FALSE(partShown(kZeng, V::kCardTimerTag));
    // 曾国藩's loss was recorded last and stands on top, above his meeting; 纪晓岚's goods, from the
    // first start, are at the bottom.
    EXPECT_EQ((std::vector<std::string>{"曾国藩寻访途中遭遇山贼，损失了120铜钱。",
                                        "曾国藩寻访途中偶遇林则徐，二人相谈甚欢，林则徐对你的好感大增。",
                                        "纪晓岚寻访归来，带回了3个玉如意。"}),
              logTexts());
}

}  // namespace famousvisitlayer_test
