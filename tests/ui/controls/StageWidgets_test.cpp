// The stage-choice cell, the difficulty cell, the chest, and the world-boss
// award and ranking cells, built from the sample bundle's templates.

#include "ui/controls/StageWidgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/MissionStageTestSupport.h"
#include "ui/controls/NodeUtil.h"

namespace stagewidgets_test {

using mission_stage_test_support::ClickRecorder;
using mission_stage_test_support::MissionStageFixture;
using Tessarine::BattleChestCtl;
using Tessarine::BattleDlevChooseCtl;
using Tessarine::CTTFLabel;
using Tessarine::GlobalBossAwardCtl;
using Tessarine::GlobalBossInfoCtl;
using Tessarine::StageUnitCtl;

// Builds the stage, difficulty, chest and world-boss widgets inside a fixture scene, drives them
// through their public setters and reads the outcome back from the node tree by child tag. The
// fixture's SetUp lays down two stages with their difficulty records, and a stage cell draws on
// these as soon as it is given an id, so records are changed before the call that has to see them.
// The free helpers turn a tagged child into a text or a visibility, and Click hands a touch event
// straight to the cell. The chest tests bring their own markup, so each can leave out or hide just
// the parts it needs.
bool SameColor(const cocos2d::ccColor3B& a, int grey) {
    return a.r == grey && a.g == grey && a.b == grey;
}

std::string Text(cocos2d::CCNode* cell, int tag) {
    CTTFLabel* label = dynamic_cast<CTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(cell, tag));
    return label ? label->getString() : std::string("<none>");
}

// A missing part counts as not shown, so an EXPECT_FALSE on this holds for an absent child as well
// as for a hidden one. Only the part itself is asked; a hidden parent is not noticed here.
bool Shown(cocos2d::CCNode* cell, int tag) {
    cocos2d::CCNode* part = Tessarine::NodeUtil::getDeepChildByTag(cell, tag);
    return part && part->isVisible();
}

// The event skips touch dispatch and hit testing, which is why a zero point and no touch object
// are enough. What is tested is the cell's own decision to pass the click on.
void Click(cocos2d::CCNode* cell) {
    cell->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr);
}

class StageWidgets : public MissionStageFixture {
protected:
    void SetUp() override {
        MissionStageFixture::SetUp();
        // Stage 1: two difficulties the hero (level 10) may play; stage 2:
        // one it may not yet.
        useStages({{1, "黑风岭"}, {2, "鬼哭崖"}}, {{11, "易"}, {12, "难"}, {21, "易"}});
        // These ids must match the difficulty records created by useStages above, since stage and
        // difficulty are joined only through this list.
        stage(1)->DLvels = {11, 12};
        stage(1)->StageIcon = "ui/image/battle/stage_default.png";
        stage(2)->DLvels = {21};
        stage(2)->StageIcon = "ui/image/battle/stage_default.png";
        // 50 lies above the hero's level 10, and 21 is the only difficulty of stage 2, so the
        // whole stage turns grey. One playable difficulty would not give that case.
        level(21)->MinLevel = 50;
    }
};

TEST_F(StageWidgets, StageCellShowsAVisibleStageWithItsMarks) {
    StageUnitCtl* cell = build<StageUnitCtl>("stage_choose_ctl", scene);
    ASSERT_NE(nullptr, cell);
    cell->SetStageId(1);
    EXPECT_TRUE(cell->isVisible());
    EXPECT_TRUE(cell->getEnable());
    cocos2d::CCSprite* picture = dynamic_cast<cocos2d::CCSprite*>(cell->getChildByTag(2));
    ASSERT_NE(nullptr, picture);
    // 255 in each channel leaves the texture's own colours untouched; the lower values used
    // further down darken it.
    EXPECT_TRUE(SameColor(picture->getColor(), 255));
    EXPECT_FLOAT_EQ(120.0f, picture->getTexture()->getContentSize().width);
    EXPECT_EQ("黑风岭", Text(cell, 3));
    // One mark per difficulty, grey while not completed; no third.
    EXPECT_TRUE(Shown(cell, 101) && Shown(cell, 102));
    EXPECT_FALSE(Shown(cell, 103));
    EXPECT_TRUE(SameColor(dynamic_cast<cocos2d::CCSprite*>(cell->getChildByTag(101))->getColor(), 120));
    EXPECT_FALSE(Shown(cell, 201)) << "not a treasure stage";

    // Only level 11 becomes a treasure box while 12 stays as it was, so one such difficulty is
    // enough for mark 201. The record changes after SetStageId, hence the explicit call that makes
    // the cell look again.
    level(11)->Type = Tessarine::BST_TreasureBox;
    cell->SetTreasureBoxEffect();
    EXPECT_TRUE(Shown(cell, 201));

    ClickRecorder recorder;
    cell->setListener(&recorder, callfuncN_selector(ClickRecorder::onNode));
    Click(cell);
    // Comparing the whole vector checks two things at once: the listener ran exactly once, and it
    // was handed the cell itself.
    EXPECT_EQ(std::vector<cocos2d::CCObject*>{cell}, recorder.clicked);

    // Id 0 stands for "no stage" and hides the cell, unlike an unknown id, which the next test
    // shows staying visible.
    cell->SetStageId(0);
    EXPECT_FALSE(cell->isVisible());
}

TEST_F(StageWidgets, GreyStageIgnoresClicks) {
    StageUnitCtl* cell = build<StageUnitCtl>("stage_choose_ctl", scene);
    ASSERT_NE(nullptr, cell);
    ClickRecorder recorder;
    // The listener is in place before the stage is set, so an empty record after the click means
    // that the cell refused it, not that nobody was listening.
    cell->setListener(&recorder, callfuncN_selector(ClickRecorder::onNode));
    cell->SetStageId(2);
    EXPECT_TRUE(cell->isVisible());
    EXPECT_FALSE(cell->getEnable());
    // A locked stage picture is darkened to 50, well below the 120 used for the mark of an
    // uncompleted difficulty.
    EXPECT_TRUE(SameColor(dynamic_cast<cocos2d::CCSprite*>(cell->getChildByTag(2))->getColor(), 50));
    Click(cell);
    EXPECT_TRUE(recorder.clicked.empty());

    // A stage without record still shows as grey, with nothing more.
    cell->SetStageId(9);
    EXPECT_TRUE(cell->isVisible());
    EXPECT_FALSE(cell->getEnable());
    // Id 9 is not among the stages the fixture made. Code that reads the attribute must expect
    // null even though the cell is visible.
    EXPECT_EQ(nullptr, cell->getStageAttribute());
}

TEST_F(StageWidgets, StageSignsFollowTheirFlags) {
    StageUnitCtl* cell = build<StageUnitCtl>("stage_choose_ctl", scene);
    ASSERT_NE(nullptr, cell);
    // Tags 9 and 10 exclude each other: shown and done lights 9, shown and not done lights 10.
    // With show false the done flag has no effect, as the last row checks.
    struct Case {
        bool show, done, nine, ten;
    } const cases[] = {{true, true, true, false}, {true, false, false, true}, {false, true, false, false}};
    // One cell serves all rows, so each call must also hide the sign the previous one lit; going
    // from the first row to the second fails if 9 is left on.
    for (const Case& c : cases) {
        cell->ShowMissionSign(c.show, c.done);
        EXPECT_EQ(c.nine, Shown(cell, 9)) << c.show << c.done;
        EXPECT_EQ(c.ten, Shown(cell, 10)) << c.show << c.done;
    }
    cell->ShowMaterialSign(true);
    cell->ShowQiannengSign(true);
    cell->ShowOrHideHightlight(true);
    EXPECT_TRUE(Shown(cell, 11) && Shown(cell, 12) && Shown(cell, 1));
}

TEST_F(StageWidgets, DifficultyStarsOnlyGrow) {
    BattleDlevChooseCtl* cell = build<BattleDlevChooseCtl>("common_battle_dlev_choose_unit", scene);
    ASSERT_NE(nullptr, cell);
    cell->setStarsLight(0);
    EXPECT_FALSE(Shown(cell, 7));
    // Three lights tags 7, 8 and 9, and the following 2 leaves 9 lit. A cell that is reused for a
    // lower count therefore keeps its highest one.
    cell->setStarsLight(3);
    cell->setStarsLight(2);
    EXPECT_TRUE(Shown(cell, 7) && Shown(cell, 8) && Shown(cell, 9)) << "lowering hides nothing";
}

TEST_F(StageWidgets, GreyDifficultyIsLockedAndIgnoresClicks) {
    BattleDlevChooseCtl* cell = build<BattleDlevChooseCtl>("common_battle_dlev_choose_unit", scene);
    ASSERT_NE(nullptr, cell);
    // The picture hangs as child -3 below the holder at tag 1. It has to be there for a negative
    // index too, so initData must cope with any of these numbers.
    for (int index : {1, 7, -1}) {
        cell->initData(index);
        EXPECT_NE(nullptr, cell->getChildByTag(1)->getChildByTag(-3)) << index;
    }
    ClickRecorder recorder;
    cell->setListener(&recorder, callfuncO_selector(ClickRecorder::onObject));
    // Grey does three things together: it tints the picture to 120, shows the lock at tag 12 and
    // blocks clicks. The calls after setGray(false) check that the lock and the block are undone.
    cell->setGray(true);
    EXPECT_TRUE(SameColor(dynamic_cast<cocos2d::CCSprite*>(cell->getChildByTag(1))->getColor(), 120));
    EXPECT_TRUE(Shown(cell, 12));
    Click(cell);
    EXPECT_TRUE(recorder.clicked.empty());
    cell->setGray(false);
    EXPECT_FALSE(Shown(cell, 12));
    Click(cell);
    // A single entry shows that the click made while grey was dropped, not kept for later.
    EXPECT_EQ(std::vector<cocos2d::CCObject*>{cell}, recorder.clicked);

    cell->setMissionHighlight(true);
    cell->setMaterialHighlight(true);
    cell->setQiannengHighlight(true);
    EXPECT_TRUE(Shown(cell, 13) && Shown(cell, 14) && Shown(cell, 15));
    cell->setChoose(true);
    Tessarine::CommonSprite9* frame = dynamic_cast<Tessarine::CommonSprite9*>(cell->getChildByTag(16));
    ASSERT_NE(nullptr, frame);
    // The frame is a stretchable sprite, so its width has to follow the cell and not its own
    // image.
    EXPECT_FLOAT_EQ(cell->getContentSize().width, frame->getContentSize().width);
}

// Parts 3 and 4 start hidden, so seeing them later proves that the chest switched them on. Each of
// the two cost controls carries a label at tag 1, where its amount is written.
const char* const kChest =
    "<child ctype=\"battle_chest_unit\" t=\"50\" csize=\"120,120,0,0\">"
    "<child ctype=\"node\" t=\"1\" csize=\"80,80,0,0\"/>"
    "<child ctype=\"node\" t=\"3\" csize=\"80,80,0,0\" visible=\"0\"/>"
    "<child ctype=\"node\" t=\"4\" csize=\"40,40,0,0\" visible=\"0\"/>"
    "<child ctype=\"value_icon_ctl\" t=\"10\" csize=\"100,24,0,0\" classify=\"1\">"
    "<child ctype=\"label\" t=\"1\" str=\" \" fontSize=\"16\"/></child>"
    "<child ctype=\"value_icon_ctl\" t=\"11\" csize=\"100,24,0,0\" classify=\"0\">"
    "<child ctype=\"label\" t=\"1\" str=\" \" fontSize=\"16\"/></child></child>";

TEST_F(StageWidgets, ChestCostsShowPositiveAmountsOnly) {
    BattleChestCtl* chest = buildElement<BattleChestCtl>(kChest);
    ASSERT_NE(nullptr, chest);
    EXPECT_EQ(0, chest->cost);
    chest->setCost(0, 5);
    EXPECT_FALSE(Shown(chest, 10));
    EXPECT_TRUE(Shown(chest, 11));
    // The search starts at the cost control, not at the chest, because tag 1 occurs three times in
    // this markup: on the chest's first node and on both labels.
    EXPECT_EQ("x5", Text(chest->getChildByTag(11), 1));
    EXPECT_EQ(0, chest->cost) << "the second amount is not the cost";
    // The amounts swap sides, so this call must both show control 10 and hide 11 again. Only the
    // first amount reaches the cost field.
    chest->setCost(3, 0);
    EXPECT_TRUE(Shown(chest, 10));
    EXPECT_FALSE(Shown(chest, 11));
    EXPECT_EQ("x3", Text(chest->getChildByTag(10), 1));
    EXPECT_EQ(3, chest->cost);

    // With no award the chest swaps its parts: 1 goes away, 3 and 4 appear.
    chest->setChestAward(nullptr, 0);
    EXPECT_FALSE(Shown(chest, 1));
    EXPECT_TRUE(Shown(chest, 3) && Shown(chest, 4));
    chest->SetBoxState(true);
    EXPECT_TRUE(chest->opened);
}

TEST_F(StageWidgets, ChestCostWithoutLabelIsLoggedAndStillShown) {
    BattleChestCtl* chest = buildElement<BattleChestCtl>(
        "<child ctype=\"battle_chest_unit\" t=\"50\" csize=\"120,120,0,0\">"
        "<child ctype=\"value_icon_ctl\" t=\"10\" csize=\"100,24,0,0\" visible=\"0\"/></child>");
    ASSERT_NE(nullptr, chest);
    // Emptied just before the call, so a message found afterwards can only come from setCost and
    // not from building the chest.
    table_test_support::ClearLog();
    chest->setCost(7, 0);
    EXPECT_TRUE(table_test_support::LogHas("IconValueCtl::setString failed: should call initData() first"));
    // The control started hidden in the markup, so the failed text write has not cut setCost
    // short: it still showed the control and stored the 7.
    EXPECT_TRUE(Shown(chest, 10));
    EXPECT_EQ(7, chest->cost);
}

TEST_F(StageWidgets, BossCountPulsesOnlyWhenItGrows) {
    GlobalBossAwardCtl* award = build<GlobalBossAwardCtl>("globalboss_award", scene);
    ASSERT_NE(nullptr, award);
    CTTFLabel* count = dynamic_cast<CTTFLabel*>(award->getChildByTag(1));
    ASSERT_NE(nullptr, count);
    award->setItemCount(3);
    // Twelve frames of 0.05 s make 0.6 s, longer than a pulse, so whatever the first count started
    // is over before the cases begin.
    for (int step = 0; step < 12; ++step) frame(0.05f);
    // Each row is compared with the count before it: 3 to 5 grows, 5 to 5 and 5 to 4 do not, 4 to
    // 6 grows again. The order of the rows is thus part of the test.
    struct Case {
        unsigned int count;
        bool pulse;
    } const cases[] = {{5, true}, {5, false}, {4, false}, {6, true}};
    for (const Case& c : cases) {
        award->setItemCount(c.count);
        EXPECT_EQ("x" + std::to_string(c.count), count->getString());
        EXPECT_EQ(c.pulse ? 1u : 0u, count->numberOfRunningActions()) << c.count;
        // Up to 1.5 and back to 1 within 0.4 s.
        float largest = count->getScale();
        // The scale is sampled once per frame, so the exact peak may fall between two samples; the
        // 0.05 tolerance below allows for that.
        for (int step = 0; step < 12; ++step) {
            frame(0.05f);
            largest = std::max(largest, count->getScale());
        }
        EXPECT_NEAR(c.pulse ? 1.5f : 1.0f, largest, 0.05f) << c.count;
        EXPECT_FLOAT_EQ(1.0f, count->getScale()) << c.count;
        EXPECT_EQ(0u, count->numberOfRunningActions()) << c.count;
    }
    // Zero hides the label and is also stored as the last count.
    award->setItemCount(0);
    EXPECT_FALSE(count->isVisible());
    EXPECT_EQ(0u, award->getLastCount());
}

TEST_F(StageWidgets, BossAwardStatesColourThePicture) {
    GlobalBossAwardCtl* award = build<GlobalBossAwardCtl>("globalboss_award", scene);
    ASSERT_NE(nullptr, award);
    Tessarine::CommonNode* picture = dynamic_cast<Tessarine::CommonNode*>(award->getChildByTag(3));
    ASSERT_NE(nullptr, picture);
    // An odd scale set beforehand tells the states apart: state 1 must leave 1.3 alone, while
    // state 2 must put it back to 1.
    award->setScale(1.3f);
    // The third argument is the place and comes out in the label at tag 6, here as "10名".
    award->setAwardState(1, 2, 10);
    EXPECT_FLOAT_EQ(1.3f, award->getScale()) << "state 1 keeps the screen's animation";
    EXPECT_TRUE(SameColor(picture->getColor(), 100));
    EXPECT_FALSE(Shown(award, 5));
    EXPECT_EQ(std::string("10名"), dynamic_cast<cocos2d::CCLabelTTF*>(award->getChildByTag(6))->getString());
    award->setAwardState(2, 2, 3);
    EXPECT_FLOAT_EQ(1.0f, award->getScale());
    EXPECT_TRUE(SameColor(picture->getColor(), 255));
    EXPECT_TRUE(Shown(award, 5));
    EXPECT_EQ(std::string("3名"), dynamic_cast<cocos2d::CCLabelTTF*>(award->getChildByTag(6))->getString());
    // Going back from state 2 has to undo it, both the full colour and the mark at tag 5.
    award->setAwardState(0, 2, 3);
    EXPECT_TRUE(SameColor(picture->getColor(), 100));
    EXPECT_FALSE(Shown(award, 5));
}

TEST_F(StageWidgets, BossAwardDrawsItsItemInItsOwnParts) {
    GlobalBossAwardCtl* award = build<GlobalBossAwardCtl>("globalboss_award", scene);
    ASSERT_NE(nullptr, award);
    Tessarine::ItemAttribute* item = AddItem(9301, "龙鳞");
    item->Quality = Tessarine::ItemQuality_3;
    item->IconPath = "";
    award->setItemAtt(item, 0);
    // The picture children are looked up only after this step, not straight after setItemAtt.
    deliverPictures();
    cocos2d::CCNode* quality = award->getChildByTag(8);
    EXPECT_TRUE(quality->isVisible());
    EXPECT_NE(nullptr, quality->getChildByTag(-3));
    // No icon of its own: the first ImgPath entry (the 96 px item frame).
    cocos2d::CCNode* picture = award->getChildByTag(3)->getChildByTag(-3);
    ASSERT_NE(nullptr, picture);
    // The same quality node is checked before and after: a null item hides it and leaves it in the
    // tree.
    award->setItemAtt(nullptr, 0);
    EXPECT_FALSE(quality->isVisible());
}

TEST_F(StageWidgets, BossRankingRowShowsPlaceNameDamageAndShare) {
    GlobalBossInfoCtl* row = build<GlobalBossInfoCtl>("global_boss_label", scene);
    ASSERT_NE(nullptr, row);
    // The index counts from 0 and the place from 1. The share is damage over total with two
    // decimals, so 1 of 3 gives "33.33%"; a total of 0 gives a bare "0" and must not be divided
    // by. The first row needs 64 bits throughout, since 3000000000 exceeds a signed and
    // 12000000000 even an unsigned 32-bit number.
    struct Case {
        unsigned int index;
        unsigned long long damage, total;
        const char* place;
        const char* damageText;
        const char* share;
    } const cases[] = {
        {0, 3000000000ULL, 12000000000ULL, "1", "3000000000", "25.00%"},
        {4, 1, 3, "5", "1", "33.33%"},
        {9, 20, 0, "10", "20", "0"},
    };
    for (const Case& c : cases) {
        row->setData(c.index, "甲", c.damage, c.total);
        EXPECT_EQ(c.place, Text(row, 100));
        EXPECT_EQ("甲", Text(row, 101));
        EXPECT_EQ(c.damageText, Text(row, 102));
        EXPECT_EQ(c.share, Text(row, 103));
    }
}

}  // namespace stagewidgets_test
