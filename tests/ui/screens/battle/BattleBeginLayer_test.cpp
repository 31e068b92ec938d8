// The count-in banner on the stepped clock: its stages start at 0, 0.7 and
// 1.4 s, grow and fade, a missing stage is skipped without moving the others,
// and the end runs once at 2.1 s (and not at all once the banner is gone).

#include "ui/screens/battle/BattleBeginLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/MainLayerTestSupport.h"

namespace battlebeginlayer_test {

using main_layer_test_support::MainLayerFixture;
using Tessarine::BattleBeginLayer;

class BattleBeginLayerTest : public MainLayerFixture {
protected:
    void TearDown() override {
        if (banner) banner->removeFromParentAndCleanup(true);
        banner = nullptr;
        MainLayerFixture::TearDown();
    }

    BattleBeginLayer* build(const std::string& path = BattleBeginLayer::kLayoutPath) {
        banner = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<BattleBeginLayer>(path.c_str(),
                                                                                                   scene);
        return banner;
    }
    // Stage 0, 1 or 2; null when the layout has none.
    cocos2d::CCNode* stage(int index) {
        return Tessarine::NodeUtil::getDeepChildByTag(banner, BattleBeginLayer::kFirstStageTag + index);
    }
    // Which stages are showing, as "0 1 -" for stage 0 and 1 shown, 2 hidden;
    // "x" for a missing one.
    std::string shown() {
        std::string marks;
        for (int i = 0; i < BattleBeginLayer::kStageCount; ++i) {
            if (i) marks += ' ';
            cocos2d::CCNode* node = stage(i);
            marks += !node ? "x" : node->isVisible() ? std::to_string(i) : "-";
        }
        return marks;
    }
    int opacity(int index) {
        cocos2d::CCRGBAProtocol* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(stage(index));
        return rgba ? rgba->getOpacity() : -1;
    }
    void onEnd() { ++ends; }
    // Counts the ends in `ends`.
    BattleBeginLayer::CountInEnd counter() { return BattleBeginLayer::CountInEnd(this, &BattleBeginLayerTest::onEnd); }

    BattleBeginLayer* banner = nullptr;
    int ends = 0;
};

class BattleBeginLayerStages : public BattleBeginLayerTest, public ::testing::WithParamInterface<std::string> {};

// The sample bundle's layout and the test fixture's.
INSTANTIATE_TEST_SUITE_P(Layouts, BattleBeginLayerStages,
                         ::testing::Values(std::string(BattleBeginLayer::kLayoutPath),
                                           std::string(TEST_FIXTURES_DIR) + "/" + BattleBeginLayer::kLayoutPath));

TEST_P(BattleBeginLayerStages, StagesStartAtTheirTimesAndTheEndRunsOnce) {
    ASSERT_NE(nullptr, build(GetParam()));
    EXPECT_EQ("- - -", shown());

    banner->doAction(counter());
    EXPECT_EQ(3, banner->getStagesPlayed());
    struct Step {
        float until;
        const char* shown;
    };
    // Times just after each start; a shown stage stays shown, faded out.
    const Step steps[] = {{0.05f, "0 - -"}, {0.65f, "0 - -"}, {0.75f, "0 1 -"}, {1.35f, "0 1 -"}, {1.45f, "0 1 2"}};
    float now = 0;
    for (const Step& step : steps) {
        run(step.until - now);
        now = step.until;
        EXPECT_EQ(step.shown, shown()) << "at " << step.until << " s";
    }
    // The first stage has grown to three times its size and faded out.
    EXPECT_FLOAT_EQ(BattleBeginLayer::kStageScale, stage(0)->getScale());
    EXPECT_EQ(0, opacity(0));
    // The third is still growing and not yet fading.
    EXPECT_LT(stage(2)->getScale(), BattleBeginLayer::kStageScale);
    EXPECT_GT(stage(2)->getScale(), 1.0f);
    EXPECT_EQ(255, opacity(2));

    run(2.05f - now);
    EXPECT_EQ(0, ends);
    run(0.1f);
    EXPECT_EQ(1, ends);
    EXPECT_EQ(0, opacity(2));
    run(3.0f);
    EXPECT_EQ(1, ends);
}

TEST_F(BattleBeginLayerTest, AMissingStageIsSkippedAndTheOthersKeepTheirTimes) {
    const std::vector<std::pair<std::string, std::string>> edits[] = {
        {{"t=\"2203\"", "t=\"1\""}},
        {{"t=\"2203\"", "t=\"1\""}, {"t=\"2204\"", "t=\"2\""}},
    };
    const char* const expectedAtEnd[] = {"0 x 2", "0 x x"};
    for (size_t i = 0; i < sizeof(edits) / sizeof(edits[0]); ++i) {
        SCOPED_TRACE(expectedAtEnd[i]);
        ends = 0;
        const std::string path = editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + BattleBeginLayer::kLayoutPath,
                                              edits[i], "battle_begin_edited.xml");
        ASSERT_NE(nullptr, build(path));
        banner->doAction(counter());
        EXPECT_EQ(static_cast<int>(i == 0 ? 2 : 1), banner->getStagesPlayed());
        run(1.35f);
        EXPECT_EQ(i == 0 ? "0 x -" : "0 x x", shown());
        run(0.1f);
        EXPECT_EQ(expectedAtEnd[i], shown());
        run(0.7f);
        EXPECT_EQ(1, ends);
        banner->removeFromParentAndCleanup(true);
        banner = nullptr;
    }
}

TEST_F(BattleBeginLayerTest, NoEndOnceTheBannerIsGoneOrWithoutACallback) {
    ASSERT_NE(nullptr, build());
    banner->doAction();
    run(2.5f);
    EXPECT_EQ("0 1 2", shown());

    banner->doAction(counter());
    run(1.0f);
    banner->removeFromParentAndCleanup(true);
    banner = nullptr;
    run(2.0f);
    EXPECT_EQ(0, ends);
}

TEST_F(BattleBeginLayerTest, AReplayWaitsTheWholeCountInAgain) {
    ASSERT_NE(nullptr, build());
    banner->doAction(counter());
    run(1.5f);
    banner->doAction(counter());
    run(1.5f);
    EXPECT_EQ(0, ends);
    run(0.7f);
    EXPECT_EQ(1, ends);
}

}  // namespace battlebeginlayer_test
