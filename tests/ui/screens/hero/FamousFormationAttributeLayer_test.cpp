// The formation bonus popup: totals per stat over the levels owned, its rows,
// and the touches it keeps from the page below.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/screens/hero/FamousFormationTestSupport.h"

namespace famousformationattributelayer_test {

using famous_formation_test_support::FormationFixture;

class FormationBonusTest : public FormationFixture {
protected:
    A* popup() {
        if (!openPage()) return nullptr;
        page->btnAllAttributeValue(nullptr);
        return page->getAttributeLayer();
    }
    // (name, value) of the rows shown, in row order.
    std::vector<std::pair<std::string, std::string>> rows(A* layer) {
        std::vector<std::pair<std::string, std::string>> out;
        for (int k = 0; k < static_cast<int>(A::kTotalSlots); ++k) {
            cocos2d::CCNode* row = Tessarine::NodeUtil::getDeepChildByTag(layer, A::kFirstRowTag + k);
            if (!row || !row->isVisible()) continue;
            out.push_back(std::make_pair(text(row->getChildByTag(A::kRowNameTag)),
                                         text(row->getChildByTag(A::kRowValueTag))));
        }
        return out;
    }
};

TEST_F(FormationBonusTest, PercentAndPointsOfOneSlotAddUp) {
    // 12: life 5 % (per mille 50); 22: life 20; 21 is replaced by 22.
    own({12, 21, 22});
    A* layer = popup();
    ASSERT_NE(nullptr, layer);
    EXPECT_TRUE(layer->GetIsShow());
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"生    命:", "+25"}}), rows(layer));
}

TEST_F(FormationBonusTest, TotalsPerSlotLeaveOutSlotsTwelveOnAndSaturateWhenShown) {
    struct Case {
        std::vector<unsigned int> owned;
        std::vector<std::pair<std::string, std::string>> rows;
    };
    const std::vector<Case> cases = {
        // 11: attack 10; 31: life 5 %, mana 40, anger 3, attack 25, defence 12
        // (magic attack 25 never listed).
        {{11, 31},
         {{"生    命:", "+5"},
          {"法    力:", "+40"},
          {"初始怒气:", "+3"},
          {"攻    击:", "+35"},
          {"物    防:", "+12"}}},
        // Two levels of 2000000000 life: the total is kept, the row shows int's top.
        {{41, 51}, {{"生    命:", "+2147483647"}}},
        // Strength, constitution and wisdom are not totalled.
        {{13}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owned.front());
        ASSERT_NO_FATAL_FAILURE(resetFamous());
        for (unsigned int id : c.owned) famousOf().SynFormation(id);
        const A::Totals totals = A::Sum(&famousOf());
        A* layer = popup();
        ASSERT_NE(nullptr, layer);
        EXPECT_EQ(!c.rows.empty(), layer->GetIsShow());
        layer->ShowAttributeValue();
        EXPECT_EQ(c.rows, rows(layer));
        if (c.owned.front() == 41) EXPECT_EQ(4000000000LL, totals[1]);
    }
    EXPECT_FALSE(A::Sum(nullptr)[1] != 0);
}

TEST_F(FormationBonusTest, AMissingRowStillTakesItsNumber) {
    own({11, 31});
    A* layer = popup();
    ASSERT_NE(nullptr, layer);
    cocos2d::CCNode* first = Tessarine::NodeUtil::getDeepChildByTag(layer, A::kFirstRowTag);
    ASSERT_NE(nullptr, first);
    first->removeFromParentAndCleanup(true);
    layer->ShowAttributeValue();
    // Life would have gone to row 1000: mana stays in 1001.
    EXPECT_EQ("法    力:", rows(layer).front().first);
    EXPECT_EQ(4u, rows(layer).size());
}

TEST_F(FormationBonusTest, TakesEveryTouchAndClosesWithItsButton) {
    own({12});
    A* layer = popup();
    ASSERT_NE(nullptr, layer);
    for (unsigned int event : {0x1u, 0x2u, 0x200u, 0x800u, 0x100000u})
        EXPECT_NE(0u, layer->rnOnNativeTouchEvent(cocos2d::CCPoint(5, 5), event, nullptr)) << event;
    cocos2d::SEL_MenuHandler close = layer->getMenuSelectorFunc("btnClose");
    ASSERT_NE(nullptr, close);
    (layer->*close)(nullptr);
    EXPECT_FALSE(layer->isVisible());
    // Shown again, it counts again.
    page->btnAllAttributeValue(nullptr);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer, page->getAttributeLayer()) << "made once";
}

}  // namespace famousformationattributelayer_test
