// The time-prison banner: the bonus text's parts and line break, the floor
// title, and the banner built from the sample bundle with and without the
// hero's tower or its parts.

#include "ui/screens/battle/CBattleTimePrisionLayer.h"

#include <gtest/gtest.h>

#include <string>

#include "base/shared_ptr.h"
#include "battle/BattleData.h"
#include "subject/QMTimePrisionSubject.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace battletimeprision_test {

using main_layer_test_support::MainLayerFixture;
using Tessarine::CBattleTimePrisionLayer;

// Checks the banner at two levels: the static BonusText formatter through a table of attack,
// defence and life values, and the built layer through labels looked up by tag. The fixture puts a
// tower subject on the hero, builds the banner under the scene and takes it down before the base
// fixture goes. The bonus text is read straight after build, so giveTower has to come first where
// a bonus is expected. The floor arrives later, through SetFloor on the finished banner.
struct BonusCase {
    const char* name;
    int attack;
    int defence;
    int life;
    const char* text;
};

TEST(CBattleTimePrisionLayerBonusText, PartsAndLineBreak) {
    // Values are tenths of a percent and the remainder is dropped: 55 gives 5%, 9 gives 0%. A zero
    // part is left out, and the line break comes in when the three parts are present together.
    const BonusCase cases[] = {
        {"attack and life on one line", 55, 0, 20, "攻击：+5%生命：+2%"},
        {"all three: life on the second line", 100, 50, 30, "攻击：+10%防御：+5%\n生命：+3%"},
        {"attack and defence only", 100, 50, 0, "攻击：+10%防御：+5%"},
        {"defence and life on one line", 0, 40, 20, "防御：+4%生命：+2%"},
        {"life alone", 0, 0, 150, "生命：+15%"},
        {"no bonus", 0, 0, 0, "无"},
        {"under a percent still shows", 9, 0, 0, "攻击：+0%"},
    };
    for (const BonusCase& c : cases) {
        EXPECT_EQ(std::string(c.text), CBattleTimePrisionLayer::BonusText(c.attack, c.defence, c.life).c_str())
            << c.name;
    }
}

class CBattleTimePrisionLayerTest : public MainLayerFixture {
protected:
    void TearDown() override {
        if (banner) banner->removeFromParentAndCleanup(true);
        banner = nullptr;
        MainLayerFixture::TearDown();
    }

    // Takes tenths of a percent, as BonusText does, and sets the hero's subject that the banner
    // reads while it is built.
    void giveTower(int attack, int defence, int life) {
        tower = stl::shared_ptr<Tessarine::QMTimePrisionSubject>::make();
        tower->extraBuffs[Tessarine::BDC_PhysicDamage] = attack;
        tower->extraBuffs[Tessarine::BDC_PhysicDefence] = defence;
        tower->extraBuffs[Tessarine::BDC_MaxLife] = life;
        hero->timePrisionSubject = tower;
    }

    // Records the banner for TearDown and returns it unchecked, so callers assert that it is not
    // null.
    CBattleTimePrisionLayer* build(const std::string& path = CBattleTimePrisionLayer::kLayoutPath) {
        banner = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CBattleTimePrisionLayer>(
            path.c_str(), scene);
        return banner;
    }

    // A missing node and a node of another type both end as a null label; "<missing>" keeps that
    // apart from an empty text.
    std::string text(int tag) {
        Tessarine::CTTFLabel* label =
            dynamic_cast<Tessarine::CTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(banner, tag));
        return label ? label->getString() : "<missing>";
    }

    stl::shared_ptr<Tessarine::QMTimePrisionSubject> tower;
    CBattleTimePrisionLayer* banner = nullptr;
};

TEST_F(CBattleTimePrisionLayerTest, ShowsTheTowerBonusesAndTheFloor) {
    giveTower(60, 35, 20);
    // The sample bundle's layout and the test fixture's.
    const std::string layouts[] = {CBattleTimePrisionLayer::kLayoutPath,
                                   std::string(TEST_FIXTURES_DIR) + "/" + CBattleTimePrisionLayer::kLayoutPath};
    for (const std::string& layout : layouts) {
        SCOPED_TRACE(layout);
        ASSERT_NE(nullptr, build(layout));
        EXPECT_EQ("攻击：+6%防御：+3%\n生命：+2%", text(CBattleTimePrisionLayer::kTagBonusText));

        banner->SetFloor(12);
        EXPECT_EQ(12u, banner->getFloor());
        EXPECT_EQ("光阴狱 第 12 层", text(CBattleTimePrisionLayer::kTagFloorTitle));
        // Removed before the next layout is built, so the pointer is not overwritten while its
        // banner still hangs under the scene.
        banner->removeFromParentAndCleanup(true);
        banner = nullptr;
    }
}

TEST_F(CBattleTimePrisionLayerTest, NoBonusReadsNone) {
    giveTower(0, 0, 0);
    ASSERT_NE(nullptr, build());
    EXPECT_EQ("无", text(CBattleTimePrisionLayer::kTagBonusText));
}

TEST_F(CBattleTimePrisionLayerTest, WithoutTheTowerTheTextIsLeftAlone) {
    ASSERT_NE(nullptr, build());
    // The single space is what the label holds when no tower fills it; a tower with zero bonuses
    // would give "无" instead.
    EXPECT_EQ(" ", text(CBattleTimePrisionLayer::kTagBonusText));
}

TEST_F(CBattleTimePrisionLayerTest, MissingPartsAreSkipped) {
    giveTower(55, 0, 20);
    // Changing the two tags leaves the nodes in the layout but makes the lookups by tag fail, so
    // build and SetFloor must cope with null parts.
    const std::string bare = editedLayout(
        std::string(TESSARINE_BUNDLE_DIR) + "/" + CBattleTimePrisionLayer::kLayoutPath,
        {{"t=\"33010\"", "t=\"1\""}, {"t=\"33011\"", "t=\"2\""}}, "time_prision_bare.xml");
    ASSERT_NE(nullptr, build(bare));
    banner->SetFloor(3);
    EXPECT_EQ(3u, banner->getFloor());
    EXPECT_EQ("<missing>", text(CBattleTimePrisionLayer::kTagBonusText));
}

}  // namespace battletimeprision_test
