// The famous-person dialog: the cards of a dynasty page (acquainted first,
// by quality), their reuse and removal on a page change, the fill of a card
// (state names, colours, bars, the top state), the dynasty keys, the main
// tab gate by function, another player's roster, buying visits at once or
// through the value box, the class-wide tables, the meeting animation's
// talks, the filling animation of a met person and a screenshot.

#include "ui/screens/hero/FamousLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FamousTestSupport.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "map/SceneHosts.h"
#include "tables/MissionAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/FamousWidgets.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/hero/FamousInfoLayer.h"
#include "ui/screens/hero/FamousSkillLayer.h"
#include "ui/screens/mission/MissionAnimateLayer.h"

namespace famouslayer_test {

using namespace famous_test_support;
using Tessarine::CFamousLayer;
using Tessarine::FamousItemIconCtl;
using Tessarine::MessageLayer;
typedef CFamousLayer F;

class FamousLayerTest : public FamousFixture {
protected:
    void TearDown() override {
        // The remembered answer sits in the app's profile. It goes back to "0" here, before the
        // base class tears down, so that a stored "1" cannot make a later test buy without asking.
        // app is checked because it may be null if the setup failed.
        if (app) app->getProfile().AddAttribEx(F::kVisitAddKey) = "0";
        FamousFixture::TearDown();
    }

    // Null when the card has no such part or the part is not a progress timer, so tests assert it
    // before they read a percentage.
    Tessarine::CProgressTimer* bar(unsigned int index) {
        return dynamic_cast<Tessarine::CProgressTimer*>(cardPart(index, FamousItemIconCtl::kProgressTag));
    }
    static cocos2d::ccColor3B colorOf(cocos2d::CCNode* node) {
        cocos2d::CCRGBAProtocol* part = dynamic_cast<cocos2d::CCRGBAProtocol*>(node);
        // The fallback differs from the white, grey and black that the card rows expect, so a node
        // that is null or has no colour fails the comparison instead of passing by chance.
        return part ? part->getColor() : cocos2d::ccColor3B{1, 2, 3};
    }
    // The tint sits on the head's background image, not on the head node, so it is read from
    // there.
    cocos2d::ccColor3B headTint(unsigned int index) {
        return colorOf(Tessarine::NodeUtil::getBgImg(cardPart(index, F::kCardHeadTag), F::kHeadImageTag));
    }
    static bool same(const cocos2d::ccColor3B& a, const cocos2d::ccColor3B& b) {
        // ccColor3B is a plain struct, so its three channels are compared one by one.
        return a.r == b.r && a.g == b.g && a.b == b.b;
    }

    // Keeps the visit packets and drops other traffic. Repeats stay in the list, so its size is
    // the number of visit requests sent.
    std::vector<unsigned short> visitFrames() {
        std::vector<unsigned short> ids;
        for (unsigned short id : sentIds())
            if (id == Tessarine::CFamousPersonSubject::c_VisitPacket) ids.push_back(id);
        return ids;
    }
};

// ---- the cards ----

TEST_F(FamousLayerTest, QingPageListsAcquaintedByQualityThenTheOthers) {
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(screen->getCurrentPage(), kQingPage) << "a new dialog starts on the last dynasty";
    // Ids in card order: the two acquainted persons with quality 4 before 3, then the stranger.
    ASSERT_EQ(cardIds(), (std::vector<int>{kZeng, kJi, kLin}));

    struct Row {
        unsigned int card;
        const char* name;
        const char* state;
        // Relation over the threshold of the person's state. A stranger is measured against the
        // first one, hence 0/100.
        const char* relation;
        cocos2d::ccColor3B stateColor;
        // A tint multiplies the picture's colours: white leaves the head as it is, black turns it
        // into a dark shape.
        cocos2d::ccColor3B head;
    };
    const Row rows[] = {
        {0, "曾国藩", "初识", "40/200", {255, 255, 255}, {255, 255, 255}},
        {1, "纪晓岚", "益友", "150/400", {255, 255, 255}, {255, 255, 255}},
        {2, "林则徐", "未结识", "0/100", {166, 166, 166}, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(cardText(row.card, F::kCardNameTag), row.name) << row.card;
        EXPECT_EQ(cardText(row.card, F::kCardStateTag), row.state) << row.card;
        EXPECT_EQ(cardText(row.card, F::kCardRelationTag), row.relation) << row.card;
        EXPECT_TRUE(same(colorOf(cardPart(row.card, F::kCardStateTag)), row.stateColor)) << row.card;
        EXPECT_TRUE(same(headTint(row.card), row.head)) << row.card << ": a stranger's head is dark";
    }
    // Names take their quality's colour: 4 yellow, 3 purple, 2 blue.
    EXPECT_TRUE(same(colorOf(cardPart(0, F::kCardNameTag)), F::GetColorByQuality(4)));
    EXPECT_TRUE(same(colorOf(cardPart(2, F::kCardNameTag)), F::GetColorByQuality(2)));

    // The bars are read after a wait that lets them fill: 40 of 200 is 20 percent, 150 of 400 is
    // 37.5, and 0 of 100 is 0.
    run(2.0f);
    ASSERT_NE(nullptr, bar(0));
    EXPECT_FLOAT_EQ(bar(0)->getPercentage(), 20.0f);
    EXPECT_FLOAT_EQ(bar(1)->getPercentage(), 37.5f);
    EXPECT_FLOAT_EQ(bar(2)->getPercentage(), 0.0f);
}

TEST_F(FamousLayerTest, PageChangeReusesRemovesAndCreatesCards) {
    ASSERT_NE(nullptr, open());
    ASSERT_EQ(screen->getCardCount(), 3u);
    // Kept for an address comparison after the page change: a card that is refilled stays the same
    // object.
    FamousItemIconCtl* first = screen->getCard(0);

    // Three cards to two: the first two are refilled for the new page and the third has to go.
    screen->btnTabming(nullptr);
    EXPECT_EQ(screen->getCurrentPage(), kMingPage);
    EXPECT_EQ(cardIds(), (std::vector<int>{kZheng, kQi})) << "the surplus card is removed";
    EXPECT_EQ(screen->getCard(0), first) << "cards left from the last page are reused";
    EXPECT_EQ(cardText(0, F::kCardNameTag), "郑和");
    // This card showed an acquainted person a moment ago, so its old state text must have been
    // replaced too, not just its name.
    EXPECT_EQ(cardText(0, F::kCardStateTag), "未结识");

    // Two cards to three: two are refilled and one has to be made anew.
    screen->btnTabqing(nullptr);
    EXPECT_EQ(cardIds(), (std::vector<int>{kZeng, kJi, kLin})) << "a missing card is created again";
    EXPECT_EQ(cardText(2, F::kCardNameTag), "林则徐");

    // An empty page leaves no card.
    screen->btnTabjing(nullptr);
    EXPECT_EQ(screen->getCardCount(), 0u);
}

TEST_F(FamousLayerTest, ARecreatedCardStillOpensItsPerson) {
    ASSERT_NE(nullptr, open());
    // The Ming page holds two cards, so going there and back destroys the third card and builds a
    // new one. That new card must be wired to the screen like the first ones were.
    screen->btnTabming(nullptr);
    screen->btnTabqing(nullptr);
    FamousItemIconCtl* card = screen->getCard(2);
    ASSERT_NE(nullptr, card);
    // Stands for a press on the card. The clicked id and the details' GUID show that the event
    // reached the screen with the right person.
    card->btnFamousExchange(nullptr);
    EXPECT_EQ(screen->getClickedId(), kLin);
    ASSERT_NE(nullptr, screen->getInfoLayer());
    EXPECT_TRUE(screen->getInfoLayer()->getFamousGuid() == FamousGuid(kLin));
}

TEST_F(FamousLayerTest, TopStateShowsTheMaximumWithAnEmptyRedBar) {
    // The top state is set before the dialog opens, so the first fill of the card already meets
    // it.
    famousOf().SynFamousRelation(kJi, 1700, 5, 0);
    ASSERT_NE(nullptr, open());
    // Still the second card although its state is now the highest: quality orders the acquainted
    // persons, not state.
    ASSERT_EQ(tagOf(1), static_cast<int>(kJi));
    EXPECT_EQ(cardText(1, F::kCardStateTag), "最大值");
    EXPECT_EQ(cardText(1, F::kCardRelationTag), "1700/0") << "no threshold past the last state";
    run(2.0f);
    ASSERT_NE(nullptr, bar(1));
    // The bar stays at zero although the relation is 1700, since there is no threshold to measure
    // it against.
    EXPECT_FLOAT_EQ(bar(1)->getPercentage(), 0.0f);
    // The texture cache hands out one texture per picture, so comparing pointers below tells
    // whether the bar uses this picture. Index 5 is the state.
    cocos2d::CCTexture2D* red =
        cocos2d::CCTextureCache::sharedTextureCache()->addImage(F::m_QualityProgressColorBg[5].c_str());
    ASSERT_NE(nullptr, red);
    ASSERT_NE(nullptr, bar(1)->getSprite());
    EXPECT_EQ(bar(1)->getSprite()->getTexture(), red);
}

TEST_F(FamousLayerTest, RelationChangeRefillsTheCardsOfTheCurrentPage) {
    ASSERT_NE(nullptr, open());
    // The relation data is changed before the screen is told, so the refill finds the new value,
    // 300, in place of 150.
    famousOf().SynFamousRelation(kJi, 300, 2, 0);
    // A look-up by GUID of another page's person must not change the page shown.
    screen->SynExchangeRelationValue(FamousGuid(kJi), 300, false);
    EXPECT_EQ(cardText(1, F::kCardRelationTag), "300/400");
    // This person belongs to the Ming page while the Qing page is shown, so neither the cards nor
    // their texts may change.
    screen->SynRelationValue(FamousGuid(kZheng), 0, false, false);
    EXPECT_EQ(cardIds(), (std::vector<int>{kZeng, kJi, kLin}));
    EXPECT_EQ(cardText(0, F::kCardRelationTag), "40/200");
}

TEST_F(FamousLayerTest, CardGuidePointsAtTheGuidedAcquaintedPerson) {
    guideStep(F::kGuideCardStep);
    // Relies on guideStep() having put its record last in the list. The GUID names the person
    // whose card is to be pointed at, and it is set before the dialog opens because the guide
    // appears then.
    Tessarine::theAtt.leadInfos.back().guid = FamousGuid(kJi);
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(shownGuide(), static_cast<unsigned int>(F::kGuideCardStep));
    // The step is saved as soon as it is shown; no click on the card is needed.
    EXPECT_TRUE(Tessarine::CLeadInfoLayer::HasSaveLead(F::kGuideCardStep)) << "shown once, then done";
}

// ---- dynasty keys ----

TEST_F(FamousLayerTest, ShowFamousActivatesTheDynastyButtonOfThePersonsPage) {
    ASSERT_NE(nullptr, open());
    screen->ShowFamous(kQi);
    EXPECT_EQ(screen->getCurrentPage(), kMingPage);
    EXPECT_EQ(cardIds(), (std::vector<int>{kZheng, kQi}));
    Tessarine::CTabControlButton* tabs = Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CTabControlButton>(
        screen, F::kDynastyTabsTag);
    ASSERT_NE(nullptr, tabs);
    // The tabs are numbered against the pages: with seven of them, page p has tab 6 - p, so the
    // last page, 6, is tab 0.
    EXPECT_EQ(tabs->getChoosedIndex(), 6u - kMingPage);

    screen->ShowFamous(kNoPerson);
    EXPECT_EQ(screen->getCurrentPage(), kMingPage) << "an id without record changes nothing";

    // A dynasty key beyond the seven pages activates no tab.
    const_cast<Tessarine::FamousAttribute*>(person(kLin))->nChaoDai = 9;
    // Key 9 would give tab 6 - 9, which is below zero, so the screen has to stay on its page with
    // its tab unchanged.
    screen->ShowFamous(kLin);
    EXPECT_EQ(screen->getCurrentPage(), kMingPage);
    EXPECT_EQ(tabs->getChoosedIndex(), 6u - kMingPage);
}

TEST_F(FamousLayerTest, ClosingTheDetailsSettlesTheAssistGuide) {
    ASSERT_NE(nullptr, open());
    using Tessarine::CLeadInfoLayer;
    // An empty first passive slot and no assist learned: nothing to guide yet.
    screen->OnFamousInfoLayerClose();
    // Nothing may be saved as done yet, or the hero would lose these steps before an assist could
    // be learned.
    for (unsigned int step : {404u, 405u, 406u}) EXPECT_FALSE(CLeadInfoLayer::HasSaveLead(step)) << step;

    // Without a skill subject the assist steps cannot be followed: all done.
    stl::shared_ptr<Tessarine::QMSkillSubject> skills = hero->skillSubject;
    // The subject is gone for this one call. The local shared pointer keeps it alive, and it is
    // put back before the checks, so a failing check cannot leave the hero without it.
    hero->skillSubject.reset();
    screen->OnFamousInfoLayerClose();
    hero->skillSubject = skills;
    for (unsigned int step : {404u, 405u, 406u}) EXPECT_TRUE(CLeadInfoLayer::HasSaveLead(step)) << step;
    // Done here means skipped: the steps are saved without a guide being put on the screen.
    EXPECT_EQ(shownGuide(), 0u);
}

// ---- main tabs ----

TEST_F(FamousLayerTest, MainTabsAreGatedByTheirFunctions) {
    ASSERT_NE(nullptr, open());
    // Function 48 (any tab after the fourth) and 33 (assists) are closed.
    setRule(48, 0, 0, 999);
    // Two rules are closed because the gate differs by tab: index 3 is refused by function 33,
    // index 4 and above by function 48.
    setRule(33, 0, 0, 999);
    struct Row {
        unsigned int index;
        bool allowed;
    };
    const Row rows[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, false}, {9, false}};
    for (const Row& row : rows) {
        // Cleared for each row, so that the message of an earlier refusal is not counted for the
        // next tab.
        clearToasts();
        EXPECT_EQ(screen->BeforeUnitBtnActive(row.index), row.allowed) << row.index;
        // The answer and the message must agree: no toast when the tab is allowed, some toast when
        // it is refused.
        EXPECT_EQ(lastToast().empty(), row.allowed) << row.index << ": a refused tab says why";
    }
    clearToasts();
    // Tab 4 must give the reason of function 48. The expected text is taken from the hero's own
    // description of that rule, so a change of the rule's wording does not break the test.
    screen->BeforeUnitBtnActive(4);
    EXPECT_EQ(lastToast(), std::string(hero->GetFuncOpenRuleDescription(
                               static_cast<Tessarine::OpenMainBtnClassify>(48)).c_str()));
}

TEST_F(FamousLayerTest, AnotherPlayersRosterOnlyShows) {
    // Function 48 is closed here too, yet tab 4 is allowed below: the function gate does not apply
    // to another player's roster.
    setRule(48, 0, 0, 999);
    ASSERT_NE(nullptr, open(otherHero()));
    EXPECT_EQ(cardIds(), (std::vector<int>{kZeng, kJi, kLin}));

    EXPECT_FALSE(screen->BeforeUnitBtnActive(1));
    EXPECT_EQ(lastToast(), "其他人的寻访,无法查看");
    clearToasts();
    EXPECT_TRUE(screen->BeforeUnitBtnActive(4)) << "only the visit tab is refused";
    EXPECT_TRUE(toasts().empty());

    // An exchange on another player's card is refused with a message and opens no details, but the
    // clicked id is still recorded.
    screen->OnEventChanged(kJi, F::kExchangeEvent);
    EXPECT_EQ(lastToast(), "其他人的名人,不能交流");
    EXPECT_EQ(nullptr, screen->getInfoLayer());
    EXPECT_EQ(screen->getClickedId(), kJi);
}

TEST_F(FamousLayerTest, SkillTabHostsTheAssistPageForTheViewedHero) {
    ASSERT_NE(nullptr, open());
    screen->btnSkill(nullptr);
    ASSERT_NE(nullptr, screen->getSkillLayer());
    // The page must work on the same hero the roster was opened for.
    EXPECT_EQ(screen->getSkillLayer()->getMaster(), hero);
    EXPECT_TRUE(screen->getSkillLayer()->isVisible());
    EXPECT_FALSE(screen->getGrid()->isVisible());
    // Pages are made when their tab is chosen, so the visit and formation pages do not exist yet.
    EXPECT_EQ(nullptr, screen->getVisitLayer());
    EXPECT_EQ(nullptr, screen->getFormationLayer());

    // Going back hides the skill page without destroying it, which is why getSkillLayer() can
    // still be used below.
    screen->btnTabMake(nullptr);
    EXPECT_TRUE(screen->getGrid()->isVisible());
    EXPECT_FALSE(screen->getSkillLayer()->isVisible());
}

// ---- visits ----

TEST_F(FamousLayerTest, VisitCounterShowsUsedAndBoughtVisits) {
    // Set before open() so that the counter texts are filled from it.
    famousOf().boughtVisits = 5;
    ASSERT_NE(nullptr, open());
    screen->btnTabNotMake(nullptr);
    cocos2d::CCNode* panel = Tessarine::NodeUtil::getDeepChildByTag(screen, F::kVisitPanelTag);
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(screen->getGrid()->isVisible());
    // Used visits over the total. The total is taken from GetVisitNum(), so the check follows how
    // that method counts.
    EXPECT_EQ(text(Tessarine::NodeUtil::getDeepChildByTag(screen, F::kVisitCountTag)),
              "3/" + std::to_string(famousOf().GetVisitNum()));
    EXPECT_EQ(text(Tessarine::NodeUtil::getDeepChildByTag(screen, F::kBoughtVisitsTag)), "+5");

    screen->UpdateVisitData(25, 0);
    EXPECT_EQ(famousOf().boughtVisits, 0u);
    // With no bought visits left the label is blank; it does not say "+0".
    EXPECT_EQ(text(Tessarine::NodeUtil::getDeepChildByTag(screen, F::kBoughtVisitsTag)), "");
}

TEST_F(FamousLayerTest, BuyingVisitsAsksWithThePriceOfTheBoughtCount) {
    ASSERT_NE(nullptr, open());
    struct Row {
        unsigned int bought;
        const char* text;
    };
    // Price rows 10, 20, 30 gold, one per five bought visits; past them the last.
    const Row rows[] = {
        {0, "增加5次需要10个元宝，你确定要增加吗？"},
        {12, "增加5次需要30个元宝，你确定要增加吗？"},
        {19, "增加5次需要30个元宝，你确定要增加吗？"},
    };
    // The price row is the bought count divided by five, without remainder: 0 gives row 0 and 10
    // gold, 12 gives row 2 and 30 gold. 19 gives row 3, which is past the table, so the last price
    // of 30 stays.
    for (const Row& row : rows) {
        famousOf().boughtVisits = row.bought;
        screen->btnVisitAdd(nullptr);
        EXPECT_EQ(boxText(), row.text) << row.bought;
        // Opening the box must not send anything; the request belongs to the answer, which
        // VisitBoxAnswers tests.
        EXPECT_TRUE(visitFrames().empty()) << row.bought << ": nothing is bought before the answer";
        ASSERT_NE(nullptr, box());
        Tessarine::CheckBoxButton* check =
            dynamic_cast<Tessarine::CheckBoxButton*>(box()->findPart(MessageLayer::kTagSwitch));
        ASSERT_NE(nullptr, check);
        EXPECT_TRUE(check->getChecked()) << "the box asks again by default";
        // Takes the box away so that the next row reads the text and the switch of its own box.
        box()->removeFromParentAndCleanup(true);
    }
}

TEST_F(FamousLayerTest, VisitBoxAnswers) {
    ASSERT_NE(nullptr, open());
    // Cancel with the switch off: remembered, nothing bought.
    screen->VisitADDNumBtn(MessageLayer::kResultSecond | MessageLayer::kResultSwitchOff);
    EXPECT_TRUE(visitFrames().empty());
    EXPECT_EQ(std::string(app->getProfile().FindAttribValueEx(F::kVisitAddKey).c_str()), "1");
    // OK buys at once.
    screen->VisitADDNumBtn(MessageLayer::kResultFirst);
    // One request in total, so the cancel above sent none and the OK sent a single one.
    EXPECT_EQ(visitFrames().size(), 1u);
}

TEST_F(FamousLayerTest, RememberedAnswerBuysWithoutAsking) {
    // The same value that the box stores when its switch is turned off. TearDown sets it back.
    app->getProfile().AddAttribEx(F::kVisitAddKey) = "1";
    ASSERT_NE(nullptr, open());
    screen->btnVisitAdd(nullptr);
    EXPECT_EQ(nullptr, box());
    EXPECT_EQ(visitFrames().size(), 1u) << "one visit request at once";
}

// ---- class-wide tables ----

TEST_F(FamousLayerTest, QualityTablesComeFromTheConfiguration) {
    // Filled twice on purpose: the tables are shared by the whole class, so a fill that only
    // appended would double them.
    F::InitQualityColor();
    F::InitQualityColor();
    // The sizes are asserted because the checks below index the tables without a bounds check.
    ASSERT_EQ(F::m_vecColor.size(), F::kQualityCount) << "a second fill does not grow the tables";
    ASSERT_EQ(F::m_QualityColorHeadBg.size(), F::kQualityCount);
    ASSERT_EQ(F::m_QualityProgressColorBg.size(), F::kQualityCount);
    ASSERT_EQ(F::m_QualityFormationColor.size(), F::kQualityCount);
    // One side is a std::string so that the contents are compared; two char pointers would be
    // compared by address.
    EXPECT_EQ(std::string(F::m_QualityColorHeadBg[0].c_str()), F::m_QualityColorHeadBg[1].c_str())
        << "quality 0 and 1 share green";
    EXPECT_EQ(std::string(F::m_QualityProgressColorBg[4].c_str()), F::m_QualityProgressColorBg[5].c_str())
        << "states 4 and 5 share red";
    // States 0 and 1 must differ here, unlike qualities 0 and 1 in the head table, so the two
    // tables do not share their grouping.
    EXPECT_NE(std::string(F::m_QualityProgressColorBg[0].c_str()), F::m_QualityProgressColorBg[1].c_str());
    for (unsigned int i = 0; i < F::kQualityCount; ++i) {
        EXPECT_FALSE(F::m_QualityColorHeadBg[i].IsEmpty()) << i;
        EXPECT_FALSE(F::m_QualityFormationColor[i].IsEmpty()) << i;
    }
}

TEST_F(FamousLayerTest, ColourAndStateNameTables) {
    struct Row {
        unsigned int quality;
        cocos2d::ccColor3B color;
    };
    // Qualities past the last one take the last colour: 6 and 1000 both give the red of 5, and
    // neither may read beyond the table.
    const Row rows[] = {{0, {255, 255, 255}}, {1, {148, 211, 65}}, {5, {255, 0, 0}},
                        {6, {255, 0, 0}},     {1000, {255, 0, 0}}};
    for (const Row& row : rows) EXPECT_TRUE(same(F::GetColorByQuality(row.quality), row.color)) << row.quality;

    // State 6 lies past the top state 5 and gets the same name, so a state that is too high still
    // has a text.
    const char* const names[] = {"未结识", "初识", "益友", "知己", "至交", "最大值", "最大值"};
    for (unsigned int state = 0; state < 7; ++state)
        EXPECT_EQ(std::string(F::GetFamousStateString(state).c_str()), names[state]) << state;
}

// ---- animations ----

TEST_F(FamousLayerTest, MeetingTalksTakeThePersonButKeepTheHero) {
    Tessarine::MissionAnimateAttribute script;
    script.talks.resize(2);
    // The word "hero" in Head marks the player's own lines. Such a talk keeps both its head and
    // its name; the others take the person's.
    script.talks[0].Head = "hero";
    script.talks[0].Name = "云中客";
    script.talks[1].Head = "ui/image/npc/old.png";
    script.talks[1].Name = "老者";
    F::SetMissionAnimateAttribute(&script, person(kJi));
    EXPECT_EQ(std::string(script.talks[0].Head.c_str()), "hero");
    EXPECT_EQ(std::string(script.talks[0].Name.c_str()), "云中客");
    EXPECT_EQ(std::string(script.talks[1].Head.c_str()), person(kJi)->ICONWAYS.c_str());
    EXPECT_EQ(std::string(script.talks[1].Name.c_str()), "纪晓岚");
    // A null script or a null person has to be ignored; these two calls pass by returning.
    F::SetMissionAnimateAttribute(nullptr, person(kJi));
    F::SetMissionAnimateAttribute(&script, nullptr);
}

TEST_F(FamousLayerTest, MeetingAnimationRewritesTheSharedScriptOnlyWhileItPlays) {
    ASSERT_NE(nullptr, open());
    // The bundle's first script: a merchant talks to the hero.
    const _GUID guid = _String2Guid("CA000001-0000-0000-0000-000000000001");
    // Points into the shared table, so the changes that the animation makes to the script can be
    // seen through it.
    const Tessarine::MissionAnimateAttribute* table =
        Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::MissionAnimateAttribute>(
            "db/MissionAnimateAttribute.xml")
            .FindAttributeByGuid(guid);
    ASSERT_NE(nullptr, table);
    // Copied as strings before the scene starts, because the record's own heads are about to be
    // overwritten.
    std::vector<std::string> heads;
    for (const Tessarine::MissionAnimateAttribute_SingleTalk& talk : table->talks) heads.push_back(talk.Head.c_str());
    // Makes sure the script has a head that must be replaced. With nothing but hero lines the loop
    // below would prove nothing.
    ASSERT_NE(std::find(heads.begin(), heads.end(), "icon/head/zahuoshang.png"), heads.end());

    screen->SetSelfAnimateID(person(kJi), mainLayer, guid);
    Tessarine::MissionAnimateLayer* layer = nullptr;
    // The player is added among the main layer's children and not handed back, so it is looked for
    // by type. The child list can be null when there are no children.
    for (unsigned int i = 0; !layer && mainLayer->getChildren() && i < mainLayer->getChildren()->count(); ++i)
        layer = dynamic_cast<Tessarine::MissionAnimateLayer*>(mainLayer->getChildren()->objectAtIndex(i));
    ASSERT_NE(nullptr, layer);
    EXPECT_TRUE(layer->isVisible());
    for (size_t i = 0; i < table->talks.size(); ++i) {
        const std::string head = table->talks[i].Head.c_str();
        // The expected value comes from the saved heads: lines of the hero stay as they were, the
        // others show the person's picture.
        EXPECT_EQ(head, heads[i] == "hero" ? "hero" : person(kJi)->ICONWAYS.c_str()) << i;
    }

    // The scene's end puts the table back for the next play.
    layer->close();
    for (size_t i = 0; i < table->talks.size(); ++i)
        EXPECT_EQ(std::string(table->talks[i].Head.c_str()), heads[i]) << i;
}

// Each viewing makes its own player; one that only hid at its end kept its
// scene (a map, its actors and their pictures) until the roster closed.
TEST_F(FamousLayerTest, EachMeetingsPlayerGoesWithItsSceneWhenItEnds) {
    ASSERT_NE(nullptr, open());
    const _GUID guid = _String2Guid("CA000001-0000-0000-0000-000000000001");
    // Scans the children anew on each call, so a player that has been removed is no longer found
    // and its pointer is not used again.
    const auto players = [&] {
        std::vector<Tessarine::MissionAnimateLayer*> found;
        for (unsigned int i = 0; mainLayer->getChildren() && i < mainLayer->getChildren()->count(); ++i)
            if (auto* p = dynamic_cast<Tessarine::MissionAnimateLayer*>(mainLayer->getChildren()->objectAtIndex(i)))
                found.push_back(p);
        return found;
    };
    // Three viewings, so that a player left behind by one of them would make the next count come
    // out as 2.
    for (int viewing = 0; viewing < 3; ++viewing) {
        SCOPED_TRACE(viewing);
        screen->SetSelfAnimateID(person(kJi), mainLayer, guid);
        ASSERT_EQ(1u, players().size());
        Tessarine::MissionAnimateLayer* player = players().front();
        cocos2d::CCNode* stage = player->getSceneLayer();
        ASSERT_NE(nullptr, stage);
        // This extra reference keeps the scene alive after its player is gone, so that its count
        // can still be read below.
        stage->retain();
        player->close();
        // cocos2d drops autoreleased references at the end of a frame, so some frames must pass
        // before the count is final.
        run(0.1f);
        EXPECT_TRUE(players().empty());
        // The one reference left is the test's own, which the next line gives back.
        EXPECT_EQ(1u, stage->retainCount()) << "something still holds the cut-scene's scene";
        stage->release();
    }
}

TEST_F(FamousLayerTest, FillingAnimationOnlyForAPersonNotYetMet) {
    ASSERT_NE(nullptr, open());
    // The second argument is the state; a value other than 0 must stop the animation even though
    // this person has not been met.
    screen->PlayAnimate(kQi, 1, 0);
    // Longer than the wait and the fill together, so an animation started by mistake would have
    // turned the page by now.
    run(3.0f);
    EXPECT_EQ(screen->getCurrentPage(), kQingPage) << "a non-zero state does nothing";
    screen->PlayAnimate(kJi, 0, 0);
    run(3.0f);
    EXPECT_EQ(screen->getCurrentPage(), kQingPage) << "an acquainted person does nothing";

    // 戚继光 is on the Ming page: the page turns, the bar fills, the page is shown.
    screen->PlayAnimate(kQi, 0, 0);
    EXPECT_EQ(screen->getCurrentPage(), kMingPage);
    // The bar checks below read card 1, so this asserts that the card belongs to the person being
    // filled.
    ASSERT_EQ(tagOf(1), static_cast<int>(kQi));
    run(0.4f);
    EXPECT_FLOAT_EQ(bar(1)->getPercentage(), 0.0f) << "the fill waits half a second";
    // One second after the start: half a second of waiting, then half of a one-second fill, which
    // gives about 50 percent. The tolerance covers the size of the frame steps.
    run(0.6f);
    EXPECT_NEAR(bar(1)->getPercentage(), 50.0f, 5.0f) << "and fills over one second";
    // At the end the page is shown again: the bar goes back to the value.
    run(2.0f);
    EXPECT_EQ(screen->getCurrentPage(), kMingPage);
    EXPECT_EQ(cardIds(), (std::vector<int>{kZheng, kQi}));
    EXPECT_FLOAT_EQ(bar(1)->getPercentage(), 0.0f);
}

// ---- showing ----

TEST_F(FamousLayerTest, ShowingAddsTheWideFormationEffect) {
    ASSERT_NE(nullptr, open());
    cocos2d::CCNode* tab = Tessarine::NodeUtil::getDeepChildByTag(screen, F::kFormationTabTag);
    ASSERT_NE(nullptr, tab);
    // The effect is a child of the formation tab's button and is found by its tag.
    cocos2d::CCNode* effect = tab->getChildByTag(F::kUpgradeEffectTag);
    ASSERT_NE(nullptr, effect);
    EXPECT_FLOAT_EQ(effect->getScaleX(), 2.0f);
    // The effect is present either way; whether it shows depends on a formation being ready for an
    // upgrade.
    EXPECT_EQ(effect->isVisible(), famousOf().IsUpLevFormation());
    // Hiding and showing runs the same step again, which must find the effect already there and
    // not put a second one on the tab.
    screen->setVisible(false);
    screen->setVisible(true);
    EXPECT_EQ(tab->getChildByTag(F::kUpgradeEffectTag), effect) << "the effect is reused";
}

// ---- screenshot ----

class FamousLayerRender : public FamousLayerTest {
protected:
    // Kept in a fixture of its own, so that the tests above do not run with this setting.
    bool offscreen() const override { return true; }
};

TEST_F(FamousLayerRender, QingAndMingRosters) {
    // Set before open(), so that the picture includes a card at the top state beside an ordinary
    // one and a stranger.
    famousOf().SynFamousRelation(kZeng, 1700, 5, 0);
    ASSERT_NE(nullptr, open());
    screen->setPosition(cocos2d::CCPoint(72, 40));
    snapView("FamousLayerRender", "qing_roster");
    // What the pictures are for: the Qing page's three cards, the one at the
    // top state first, each with its state and relation.
    EXPECT_EQ(kQingPage, screen->getCurrentPage());
    // Asserted first because the loop below reads cards 0 to 2.
    ASSERT_EQ((std::vector<int>{kZeng, kJi, kLin}), cardIds());
    const struct {
        const char* name;
        const char* state;
        const char* relation;
    } qing[] = {{"曾国藩", "最大值", "1700/0"}, {"纪晓岚", "益友", "150/400"}, {"林则徐", "未结识", "0/100"}};
    for (unsigned int k = 0; k < 3; ++k) {
        EXPECT_EQ(qing[k].name, cardText(k, F::kCardNameTag)) << k;
        EXPECT_EQ(qing[k].state, cardText(k, F::kCardStateTag)) << k;
        EXPECT_EQ(qing[k].relation, cardText(k, F::kCardRelationTag)) << k;
    }
    EXPECT_TRUE(screen->getGrid()->isVisible());
    // Through the dynasty tab, as a met person is shown.
    screen->ShowFamous(kZheng);
    // Gives the turned page time to settle before the picture is taken.
    run(1.0f);
    snapView("FamousLayerRender", "ming_roster");
    // The Ming page through its dynasty tab: its two strangers.
    EXPECT_EQ(kMingPage, screen->getCurrentPage());
    ASSERT_EQ((std::vector<int>{kZheng, kQi}), cardIds());
    EXPECT_EQ("郑和", cardText(0, F::kCardNameTag));
    EXPECT_EQ("未结识", cardText(0, F::kCardStateTag));
    EXPECT_EQ("戚继光", cardText(1, F::kCardNameTag));
    EXPECT_EQ("未结识", cardText(1, F::kCardStateTag));
}

}  // namespace famouslayer_test
