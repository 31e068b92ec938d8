// The famous-person card (progress on the clock, quality frame, bar colour,
// buttons by name), the formation slot and the visit card.

#include "ui/controls/FamousWidgets.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCSprite.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/PetWidgetsTestSupport.h"

namespace famouswidgets_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using pet_widgets_test_support::PetWidgetsFixture;
using Tessarine::CProgressTimer;
using Tessarine::FamousFormationIconCtl;
using Tessarine::FamousItemIconCtl;
using Tessarine::VistFamousInfoCtl;

class FamousWidgetsTest : public PetWidgetsFixture {
protected:
    // ASSERT macros return without a value and so cannot be used in a function that returns a
    // pointer. EXPECT records the failure, but the caller still receives the null.
    FamousItemIconCtl* makeCard() {
        FamousItemIconCtl* card = mgr()->createNodeFromCommonCtlName<FamousItemIconCtl>("pw_famous_card", scene);
        EXPECT_NE(nullptr, card);
        return card;
    }
    // Null both when the part is missing and when it is some other kind of node, so callers check
    // the result before using it.
    CProgressTimer* barOf(FamousItemIconCtl* card) {
        return dynamic_cast<CProgressTimer*>(partOf(card, FamousItemIconCtl::kProgressTag));
    }
};

TEST_F(FamousWidgetsTest, ProgressFillsOnTheClockAfterTheOptionalDelay) {
    struct Step {
        float seconds;
        float percent;
    };
    struct Case {
        bool delayed;
        std::vector<Step> steps;
    };
    // The delay is one second and the fill takes half a second. In the delayed case the clock
    // stands at 0.9, 1.25, 1.5 and 2.5 seconds: nothing yet, then half of 40, then 40, which must
    // hold. Without the delay the same 20 and 40 come after 0.25 and 0.5 seconds.
    const Case cases[] = {
        {true, {{0.9f, 0}, {0.35f, 20}, {0.25f, 40}, {1.0f, 40}}},
        {false, {{0.25f, 20}, {0.25f, 40}}},
    };
    for (const Case& c : cases) {
        FamousItemIconCtl* card = makeCard();
        CProgressTimer* bar = barOf(card);
        ASSERT_NE(nullptr, bar);
        card->SetPorgress(40, c.delayed);
        // A cocos2d interval action starts its elapsed time at zero on its first step, whatever
        // the frame's length. This empty frame uses up that step so that the seconds below count
        // in full.
        frame(0.0f);  // the action's first tick
        for (const Step& s : c.steps) {
            frame(s.seconds);
            EXPECT_NEAR(s.percent, bar->getPercentage(), 0.5f) << c.delayed;
        }
    }
    // Without a bar nothing happens.
    FamousItemIconCtl* bare = FamousItemIconCtl::create();
    bare->SetPorgress(40, false);
    bare->SetProgressColor("pw/bar2.png");
    bare->SetQualityStr("pw/quality_1.png");
}

TEST_F(FamousWidgetsTest, QualityFrameAndBarPicture) {
    FamousItemIconCtl* card = makeCard();
    card->SetQualityStr("pw/quality_3.png");
    // The quality picture is checked after the pending pictures have been delivered. The bar
    // picture further down is checked straight after its setter, so that one must be loaded at
    // once.
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(33, pictureSize(partOf(card, FamousItemIconCtl::kQualityTag)));
    CProgressTimer* bar = barOf(card);
    ASSERT_TRUE(bar && bar->getSprite());
    // A picture that cannot be loaded must leave the bar with its old texture, 100 wide here, and
    // not with none.
    card->SetProgressColor("pw/missing.png");
    EXPECT_EQ(100, textureSize(bar->getSprite()));
    card->SetProgressColor("pw/bar2.png");
    EXPECT_EQ(14, textureSize(bar->getSprite()));
}

TEST_F(FamousWidgetsTest, CardButtonsAndClicksCarryTheEventId) {
    FamousItemIconCtl* card = makeCard();
    card->eventId = 7;
    std::vector<std::pair<int, unsigned>> raised;
    card->clickEvent += [&raised](int id, unsigned action) { raised.push_back(std::make_pair(id, action)); };
    struct Case {
        const char* name;
        unsigned action;
    };
    const Case cases[] = {
        {"btnHeadPhoto", 1}, {"btnExchange", 2}, {"btnIcon0", 3},     {"btnIcon1", 4},
        {"btnIcon2", 5},     {"btnAddSpeed", 10}, {"btnGetReward", 11}, {"btnMeet", 12},
    };
    // The list is cleared for each name, so every handler has to raise exactly one event carrying
    // the card's id. The handlers are called with a null sender and must not rely on it.
    for (const Case& c : cases) {
        raised.clear();
        cocos2d::SEL_MenuHandler handler = card->getMenuSelectorFunc(c.name);
        ASSERT_NE(nullptr, handler) << c.name;
        (card->*handler)(nullptr);
        ASSERT_EQ(1u, raised.size()) << c.name;
        EXPECT_EQ(std::make_pair(7, c.action), raised[0]) << c.name;
    }
    EXPECT_EQ(nullptr, card->getMenuSelectorFunc("btnVisit"));
    EXPECT_EQ(nullptr, card->getMenuSelectorFunc(nullptr));
    // Event 0x1 is answered with the card's flag bit but raises nothing, while 0x200 raises action
    // 1, the same as btnHeadPhoto. The single entry expected at the end covers both.
    raised.clear();
    EXPECT_EQ(card->getTouchFlags() & 0x1u, card->rnOnNativeTouchEvent(CCPoint(1, 1), 0x1, nullptr));
    card->rnOnNativeTouchEvent(CCPoint(1, 1), 0x200, nullptr);
    EXPECT_EQ((std::vector<std::pair<int, unsigned>>{{7, 1}}), raised);
}

TEST_F(FamousWidgetsTest, VisitCardTakesNoTouchAndFormationSlotAnswersNoName) {
    VistFamousInfoCtl* visit = mgr()->createNodeFromCommonCtlName<VistFamousInfoCtl>("pw_visit_card", scene);
    ASSERT_NE(nullptr, visit);
    visit->eventId = 3;
    std::vector<std::pair<int, int>> raised;
    visit->buttonEvent += [&raised](int id, int action) { raised.push_back(std::make_pair(id, action)); };
    for (unsigned event : {0x1u, 0x2u, 0x200u, 0x100000u}) EXPECT_EQ(0u, visit->rnOnNativeTouchEvent(CCPoint(1, 1), event, nullptr));
    EXPECT_TRUE(raised.empty());
    // The names are not in the order of their action numbers: btnVisitAddSpeed raises 1 and
    // btnVisit raises 0.
    for (const char* name : {"btnVisitAddSpeed", "btnVisit"}) {
        cocos2d::SEL_MenuHandler handler = visit->getMenuSelectorFunc(name);
        ASSERT_NE(nullptr, handler) << name;
        (visit->*handler)(nullptr);
    }
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 1}, {3, 0}}), raised);
    EXPECT_EQ(nullptr, visit->getMenuSelectorFunc("btnHeadPhoto"));

    FamousFormationIconCtl* slot = FamousFormationIconCtl::create();
    EXPECT_EQ(0, slot->formationId);
    for (const char* name : {"btnHeadPhoto", "btnVisit", "btnFormation"}) EXPECT_EQ(nullptr, slot->getMenuSelectorFunc(name));
}

}  // namespace famouswidgets_test
