// The stage wheel and its difficulty dialog on the application's own main
// game layer (built ahead from the sample bundle), with stage tables and a
// town stage list of each test: the wheel's angles and drag limits, the
// cells of a town, highlights from the mission track, the new-stage
// announcement, the difficulty cells, entering a battle with its refusals and
// requests, the treasure-box tap, closing, and offscreen pictures.

#include "ui/screens/main/BattleStageChooseLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MainLayerTestSupport.h"
#include "app/AppDelegate.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTouch.h"
#include "engine/ImageTestSupport.h"
#include "map/ActionShape.h"
#include "map/SceneWithRole.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"
#include "net/packets/WalletPackets.h"
#include "subject/QMBattleSchedule.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StageWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/BattleDLevelChooseLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "ui/screens/mission/CMissionLayer.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace battlestagechoose_test {

using main_layer_test_support::OwnMainLayerFixture;
using Tessarine::CBattleDLevelChooseLayer;
using Tessarine::CBattleStageChooseLayer;
using Tessarine::StageUnitCtl;
// One captured or expected packet frame, kept as raw bytes so that tests compare whole frames,
// header and body together.
typedef std::vector<unsigned char> Bytes;

// The kind fills one hex digit and the id six, so Guid(3, 30) starts with 7300001E. A kind above
// 0xF or an id above 0xFFFFFF would lengthen the first group. The tables use kind 3 for stages, 4
// for levels and 0xC for items, which keeps equal ids in different tables apart.
std::string Guid(unsigned kind, unsigned id) {
    char text[64];
    std::snprintf(text, sizeof(text), "7%01X%06X-0000-0000-0000-000000000001", kind, id);
    return text;
}

// Stage s (1..n) has the levels 100s+1 .. 100s+3, all open from level 1 and
// free; stage 20 is a treasure box (level 2001); stage 30 holds levels of
// rank 0, 1, 4 and 2 (3001..3004).
struct Tables {
    // XML text of the stage table and of the level table. They must agree: a stage's DLvels names
    // level ids, and each level names its stage in OwnerStage.
    std::string stages;
    std::string levels;
};

// Writes both tables as XML text. A count of 20 or more would repeat stage id 20 and level id
// 2001, so callers stay below it. The special stages 20 and 30 are added for any count.
Tables MakeTables(int count) {
    Tables t{"<Table>", "<Table>"};
    // The level list is text with a semicolon after each id, for example "701;702;703;" for stage
    // 7.
    auto stage = [&](unsigned id, const std::string& levels) {
        t.stages += "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + Guid(3, id) + "\" Name=\"关卡" +
                    std::to_string(id) + "\" Desc=\"说明" + std::to_string(id) + "\" DLvels=\"" + levels + "\"/>";
    };
    // The extra text goes into the element as it stands, so it must be complete attributes. With
    // an empty text the level has no cost, reward or type attribute, which is what the tests rely
    // on for a free level.
    auto level = [&](unsigned id, unsigned owner, int rank, const std::string& extra) {
        t.levels += "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + Guid(4, id) + "\" Name=\"难度" +
                    std::to_string(id) + "\" DLevel=\"" + std::to_string(rank) + "\" OwnerStage=\"" +
                    std::to_string(owner) + "\" " + extra + "/>";
    };
    // Stage 7 gets base 700 and so the levels 701, 702 and 703 with ranks 1, 2 and 3. A level's
    // index in its stage is therefore its rank less one here, which does not hold for stage 30.
    for (int s = 1; s <= count; ++s) {
        const unsigned base = static_cast<unsigned>(s) * 100;
        stage(static_cast<unsigned>(s), std::to_string(base + 1) + ";" + std::to_string(base + 2) + ";" +
                                            std::to_string(base + 3) + ";");
        for (int r = 1; r <= 3; ++r) level(base + static_cast<unsigned>(r), static_cast<unsigned>(s), r, "");
    }
    stage(20, "2001;");
    // Type 1 is what makes tapping the stage open a box instead of the difficulty dialog.
    level(2001, 20, 1, "Type=\"1\" ItemList=\"" + Guid(0xC, 10) + "\"");
    // The ranks are out of step with the positions on purpose of the tests below: index 3 holds
    // rank 2, and indexes 0 and 2 hold ranks that are not offered. A mix-up of index and rank
    // shows up here.
    stage(30, "3001;3002;3003;3004;");
    level(3001, 30, 0, "");
    // The one level in these tables with costs and a reward. The tests for entering use its 50
    // copper and 6 stamina as exact limits, so a change here must be carried over to them.
    level(3002, 30, 1, "CostMoney=\"50\" CostEnery=\"6\" FBP=\"1200\" FBG=\"" + Guid(0xC, 10) + "\"");
    level(3003, 30, 4, "");
    level(3004, 30, 2, "");
    return {t.stages + "</Table>", t.levels + "</Table>"};
}

// Item 10 is the reward that levels 2001 and 3002 name by Guid. Item 11 is the coat that lies
// unworn in the bag when a battle is entered.
std::string ItemTable() {
    return "<Table><item ID=\"10\" Guid=\"" + Guid(0xC, 10) + "\" Name=\"宝剑\" Quality=\"2\"/>"
           "<item ID=\"11\" Guid=\"" + Guid(0xC, 11) + "\" Name=\"布衣\" Slot=\"2\" RequireProf=\"15\" Quality=\"1\"/></Table>";
}

// The shell's hooks: the main scene holds a bare main game layer and the
// town map is a plain map with the test's stage list.
class SceneHooks : public main_layer_test_support::PresetMainSceneHooks {
public:
    // The scene passed in is ignored: whatever scene asks, it gets the test's town, or null once
    // the town has been released.
    Tessarine::SceneWithRole* getMainWorldScene(cocos2d::CCScene*) override { return town.get(); }
    // Only records the command, so that a test can see what closing the wheel left behind.
    void setReopenCommand(cocos2d::CCScene*, const kdx_singlebyte::XString& command) override {
        reopen = command.c_str();
    }
    // Owned here but made and released by the fixture. It must exist before the fixture's town()
    // is called, since that writes through it.
    std::unique_ptr<Tessarine::SceneWithRole> town;
    // Starts as a non-empty text, because the closing test expects it to become empty and could
    // not notice that otherwise.
    std::string reopen = "Info x";
};

// Shorthand for the object that puts a test's XML in place of one of the application's tables. The
// fixture holds each in a unique_ptr, so the moment it is destroyed is chosen explicitly.
template <class T>
using Swap = table_test_support::StoreTableSwap<T>;

// Shared ground for the tests: tables, a battle schedule, a town and the wheel of a main layer
// entered for each test. Tests change the tables or the town first, then open the wheel and read
// cells, rotations, the UI stack and captured frames.
class StageChooseTest : public OwnMainLayerFixture<SceneHooks> {
protected:
    // The order matters: tables, schedule and town are in place before the main layer is entered,
    // so the wheel finds them. Frames are captured last, after the layer has been entered.
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // Sixteen stages are one more than the wheel has cells for, which the test of the
        // fifteen-stage limit needs.
        useStages(16);
        items.reset(new Swap<Tessarine::ItemAttribute>(Tessarine::theAtt.m_ItemAttribute, ItemTable()));
        schedule = stl::shared_ptr<Tessarine::QMBattleSchedule>::make();
        ASSERT_TRUE(hero->AddSubject(schedule));
        // The schedule is both registered as a subject of the hero and set as the hero's own
        // pointer. Tests later store results through the same object.
        hero->battleSchedule = schedule;
        hooks.town.reset(new Tessarine::SceneWithRole(false));
        town({1, 2, 3});

        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        wheel = mainLayer->getBattleStageChooseLayer();
        ASSERT_NE(nullptr, wheel);
        EXPECT_FALSE(wheel->isVisible());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    }

    // The toast is taken so that the next test does not read a leftover one. The layer goes down
    // before the town and the tables, because its cells hand out pointers to table rows.
    void TearDown() override {
        test_support::TakeToast();
        OwnMainLayerFixture::TearDown();
        hooks.town.reset();
        items.reset();
        levels.reset();
        stages.reset();
    }

    // The old swaps are released before new ones are made. reset(new ...) alone would build the
    // new swap first and destroy the old one after it, so the old one's cleanup would run with the
    // new table already in.
    void useStages(int count) {
        levels.reset();
        stages.reset();
        const Tables t = MakeTables(count);
        stages.reset(new Swap<Tessarine::BattleStageAttribute>(Tessarine::theAtt.m_BattleStageAttribute, t.stages));
        levels.reset(
            new Swap<Tessarine::BattleStageDLevelAttribute>(Tessarine::theAtt.m_BattleStageDLevelAttribute, t.levels));
    }
    // Gives the live row, so a test can edit one field, such as MinLevel, without writing a new
    // table. The edit lasts until the tables are swapped again. Callers use the result unchecked,
    // so the id must be in the table.
    Tessarine::BattleStageDLevelAttribute* level(unsigned id) {
        return Tessarine::theAtt.m_BattleStageDLevelAttribute.FindAttribute(id);
    }
    // Changes the list only. The cells keep their old stages until initBattleStages runs, the
    // wheel is opened or a result is stored in the schedule.
    void town(const std::vector<uint32_t>& list) { hooks.town->BattleStages = list; }
    void open() { mainLayer->openBattleStageChooseDialog(); }

    // The frame of packet 240 with three numbers. The tests expect (4, 0, stage id) after a stage
    // is tapped and (5, 0, 0) after the enter button is pressed.
    static Bytes LogFrame(int a, int b, int c) {
        Tessarine::NetPacket_IntIntInt packet(240);
        packet.n1 = a;
        packet.n2 = b;
        packet.n3 = c;
        return test_support::PacketFrame(packet);
    }
    // The box is looked for on the running scene, not on the main layer, and only among its direct
    // children.
    bool messageShown() {
        cocos2d::CCScene* running = director->getRunningScene();
        return running && running->getChildByTag(Tessarine::MessageLayer::kBoxTag) != nullptr;
    }

    // A missing layer is reported as 999, far outside the wheel's range of -22 to 22, so that it
    // fails the comparison instead of crashing the test.
    std::vector<float> rotations() {
        std::vector<float> out;
        for (int i = 0; i < CBattleStageChooseLayer::kLayerCount; ++i)
            out.push_back(wheel->getWheelLayer(i) ? wheel->getWheelLayer(i)->getRotation() : 999.0f);
        return out;
    }
    void expectAllRotations(float degrees) {
        for (float r : rotations()) EXPECT_FLOAT_EQ(degrees, r);
    }
    // Reads the part's own flag and not those of its parents, so a part can count as shown while
    // the whole wheel is hidden. A missing root or part counts as not shown.
    static bool partShown(cocos2d::CCNode* root, int tag) {
        cocos2d::CCNode* part = root ? Tessarine::NodeUtil::getDeepChildByTag(root, tag) : nullptr;
        return part && part->isVisible();
    }

    // The difficulty dialog of a stage, opened by tapping its cell.
    CBattleDLevelChooseLayer* tapStage(int cellIndex) {
        // ASSERT_NE cannot be used in a function that returns a value, hence the EXPECT with a
        // return of null. Callers assert on the result, which is also null when the stage opens no
        // dialog.
        StageUnitCtl* cell = wheel->getStageCell(cellIndex);
        EXPECT_NE(nullptr, cell);
        if (!cell) return nullptr;
        // The handler is called directly with the cell as its sender, so this does not depend on
        // where the cell lies on the screen or on touch dispatch.
        wheel->btnChooseStageCallback(cell);
        return wheel->getDLevelChooseLayer();
    }
    // The number is the position in the grid, which counts hidden cells too. It is not the rank:
    // in stage 30, cell 3 is rank 2.
    Tessarine::BattleDlevChooseCtl* levelCell(CBattleDLevelChooseLayer* dialog, unsigned i) {
        return dynamic_cast<Tessarine::BattleDlevChooseCtl*>(dialog->getGrid()->getUnit(i));
    }
    // Writes straight into the hero's value array, whose index 0 stands for kSingleValueFirst, so
    // the constant has to be shifted by it.
    void setStamina(unsigned int stamina) {
        hero->singleValues[Tessarine::SVC_Stamina - Tessarine::QMHeroUnit::kSingleValueFirst] = stamina;
    }

    // A touch whose previous and current points (dialog space, y up) are given.
    cocos2d::CCTouch* touchAt(const cocos2d::CCPoint& previous, const cocos2d::CCPoint& current) {
        // A touch keeps its last point as the previous one when it is given a new point, so two
        // calls set both. Its y runs downward from the top of the 720-high screen: a dialog point
        // at y 300 is passed as 420.
        touch.setTouchInfo(1, previous.x, 720.0f - previous.y);
        touch.setTouchInfo(1, current.x, 720.0f - current.y);
        return &touch;
    }

    // These hold the swapped tables for the length of a test. They are null until SetUp fills them
    // and are released by hand in TearDown.
    std::unique_ptr<Swap<Tessarine::BattleStageAttribute>> stages;
    std::unique_ptr<Swap<Tessarine::BattleStageDLevelAttribute>> levels;
    std::unique_ptr<Swap<Tessarine::ItemAttribute>> items;
    stl::shared_ptr<Tessarine::QMBattleSchedule> schedule;
    // Not owned: the main layer has it, and the pointer is of use only until the fixture's
    // TearDown.
    CBattleStageChooseLayer* wheel = nullptr;
    // One touch serves all calls of touchAt, so each call overwrites the points that an earlier
    // result pointed to.
    cocos2d::CCTouch touch;
};

// ---- geometry and dragging ----

TEST_F(StageChooseTest, TheAngleUnderATouch) {
    // The wheel body spans the 720-high screen: the depth is y + 300 + 1391.
    struct Case {
        cocos2d::CCPoint point;
        float degrees;
    };
    // The angle is atan((x - 640) / depth). At (960, 709) the depth is 2400 and atan(320 / 2400)
    // is 7.595 degrees. The points outside the screen give the same angle as its edge: x 5000
    // counts as 1280, x -300 as 0 and y -40 as 0, where atan(-320 / 1691) is -10.716.
    for (const Case& c : {Case{{640, 300}, 0.0f}, Case{{1280, 100}, 19.665f}, Case{{5000, 100}, 19.665f},
                          Case{{0, 100}, -19.665f}, Case{{-300, 100}, -19.665f}, Case{{320, -40}, -10.716f},
                          Case{{320, 0}, -10.716f}, Case{{960, 709}, 7.595f}}) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_NEAR(c.degrees, wheel->GetRotateAngle(c.point), 0.01f);
    }
}

// The change returned depends on the layer's index, on the two points and on the rotation the
// layer already has, since the sum may not leave the range of -22 to 22.
TEST_F(StageChooseTest, DeeperLayersTurnFasterAndStayWithinTheLimits) {
    wheel->setVisible(true);
    // Starting from 0 leaves room on both sides, so the short drag is not cut and the ratio
    // between the layers can be measured.
    for (int i = 0; i < CBattleStageChooseLayer::kLayerCount; ++i) wheel->getWheelLayer(i)->setRotation(0.0f);
    const cocos2d::CCPoint from(600, 300), to(700, 300);
    const float first = wheel->GetLayerChangeAngle(0, from, to);
    ASSERT_GT(first, 0.0f);
    EXPECT_NEAR(1.91f, wheel->GetLayerChangeAngle(7, from, to) / first, 1e-4f);
    EXPECT_FLOAT_EQ(-first, wheel->GetLayerChangeAngle(0, to, from));
    EXPECT_EQ(0.0f, wheel->GetLayerChangeAngle(8, from, to)) << "no ninth layer";
    EXPECT_EQ(0.0f, wheel->GetLayerChangeAngle(-1, from, to));
    // A far drag only reaches the limit.
    wheel->getWheelLayer(3)->setRotation(15.0f);
    // Across the screen at y 0 the touch angle changes by about 2 * 20.73 = 41.5 degrees, more
    // than either limit allows. From 15 the layer can go 7 up to 22, or 37 down to -22.
    EXPECT_FLOAT_EQ(7.0f, wheel->GetLayerChangeAngle(3, cocos2d::CCPoint(0, 0), cocos2d::CCPoint(1280, 0)));
    EXPECT_FLOAT_EQ(-37.0f, wheel->GetLayerChangeAngle(3, cocos2d::CCPoint(1280, 0), cocos2d::CCPoint(0, 0)));
}

// Sends a press, a drag and a release as the window would, then lets the wheel come to rest. The
// handler's return value equals the event it was given.
TEST_F(StageChooseTest, DraggingTurnsTheLayersAndTheFigureRuns) {
    open();
    // Opening moves the wheel, so it gets a second to settle. It rests at 22, the end that shows
    // the first stages.
    run(1.0f);
    expectAllRotations(22.0f);
    Tessarine::ActionShape* figure = wheel->getFigure();
    ASSERT_NE(nullptr, figure);
    const unsigned int press = cocos2d::kCCTouchEventPress;
    const unsigned int drag = cocos2d::kCCTouchEventDrag;
    const unsigned int end = cocos2d::kCCTouchEventDragEnd;
    EXPECT_EQ(press, wheel->rnOnNativeTouchEvent(cocos2d::CCPoint(1000, 300), press, touchAt({1000, 300}, {1000, 300})));
    // Leftward: the wheel turns back from its end.
    EXPECT_EQ(drag, wheel->rnOnNativeTouchEvent(cocos2d::CCPoint(700, 300), drag, touchAt({1000, 300}, {700, 300})));
    // Read before any frame runs: the drag event itself turns the layers, and the release only
    // adds to it.
    std::vector<float> during = rotations();
    for (int i = 0; i < 8; ++i) EXPECT_LT(during[static_cast<size_t>(i)], 22.0f) << i;
    EXPECT_LT(during[7], during[0]) << "the last layer turns furthest";
    EXPECT_EQ("跑", std::string(figure->get_ActName().c_str()));
    EXPECT_FALSE(figure->IsFlip());
    // The release comes with a move of its own, from 700 to 100, which is enough to carry the
    // fastest layer to its limit.
    EXPECT_EQ(end, wheel->rnOnNativeTouchEvent(cocos2d::CCPoint(100, 300), end, touchAt({700, 300}, {100, 300})));
    run(3.0f);
    // Slower layers may stop short of the end, so all are checked against the range and only the
    // last one against the limit itself. The small tolerance allows for float rounding.
    for (float r : rotations()) {
        EXPECT_GE(r, -22.0f - 1e-3f);
        EXPECT_LE(r, 22.0f + 1e-3f);
    }
    EXPECT_NEAR(-22.0f, rotations()[7], 1e-3f) << "a far drag stops at the limit";
    EXPECT_EQ("待机", std::string(figure->get_ActName().c_str()));

    // A drag whose press went to a stage cell starts where its first event is told.
    wheel->rnOnNativeTouchEvent(cocos2d::CCPoint(400, 300), drag, touchAt({400, 300}, {400, 300}));
    // No press came before this drag, so the start must be taken from its first event and not from
    // the earlier gesture, which began at x 1000.
    EXPECT_FLOAT_EQ(400.0f, wheel->getTouchStart().x);
    wheel->rnOnNativeTouchEvent(cocos2d::CCPoint(600, 300), drag, touchAt({400, 300}, {600, 300}));
    EXPECT_TRUE(figure->IsFlip()) << "rightward faces right";
    wheel->rnOnNativeTouchEvent(cocos2d::CCPoint(600, 300), end, touchAt({600, 300}, {600, 300}));
    run(3.0f);
    for (float r : rotations()) EXPECT_LE(r, 22.0f + 1e-3f);
}

TEST_F(StageChooseTest, MissingLayersAndBodyAreSkipped) {
    // Two tags in a copy of the layout are changed to numbers the wheel does not look for. Its
    // lookups then find neither the wheel body nor layer 3.
    const std::string path =
        editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + CBattleStageChooseLayer::kLayoutPath,
                     {{"t=\"101\"", "t=\"1101\""}, {"t=\"10004\"", "t=\"11004\""}}, "wheel.xml");
    // A second wheel, separate from the main layer's own, so the broken layout does not touch the
    // fixture's. It is removed by hand at the end.
    CBattleStageChooseLayer* bare =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CBattleStageChooseLayer>(path.c_str(), mainScene);
    ASSERT_NE(nullptr, bare);
    EXPECT_EQ(nullptr, bare->getWheelLayer(3));
    EXPECT_EQ(0.0f, bare->GetRotateAngle(cocos2d::CCPoint(1280, 100))) << "no wheel body";
    EXPECT_EQ(0.0f, bare->GetLayerChangeAngle(3, cocos2d::CCPoint(0, 0), cocos2d::CCPoint(1280, 0)));
    // Nothing is compared after this call: it only has to pass over the missing parts. Showing the
    // layer then must still turn the layers that are there.
    bare->HighlightDLevelStage(101, 0);
    bare->setVisible(true);
    run(1.0f);
    EXPECT_FLOAT_EQ(22.0f, bare->getWheelLayer(0)->getRotation());
    bare->removeFromParentAndCleanup(true);
}

// ---- the stage cells and highlights ----

TEST_F(StageChooseTest, ATownShowsAtMostFifteenStages) {
    struct Case {
        std::vector<uint32_t> list;
        int shown;
    };
    // The order of the cases matters: the empty list follows a full one, so cells filled earlier
    // have to be hidden again, and the last case has to show two of them anew.
    std::vector<uint32_t> sixteen;
    for (uint32_t s = 1; s <= 16; ++s) sixteen.push_back(s);
    for (const Case& c : {Case{sixteen, 15}, Case{{}, 0}, Case{{4, 5}, 2}}) {
        SCOPED_TRACE(c.shown);
        town(c.list);
        wheel->initBattleStages();
        int shown = 0;
        for (int i = 0; i < CBattleStageChooseLayer::kCellCount; ++i) {
            StageUnitCtl* cell = wheel->getStageCell(i);
            ASSERT_NE(nullptr, cell) << i;
            if (!cell->isVisible()) continue;
            ++shown;
            ASSERT_NE(nullptr, cell->getStageAttribute());
            // The cells follow the town's list from index 0 without gaps, so cell i holds entry i.
            EXPECT_EQ(c.list[static_cast<size_t>(i)], cell->getStageAttribute()->ID);
        }
        EXPECT_EQ(c.shown, shown);
    }
}

TEST_F(StageChooseTest, AHighlightTurnsTheWheelToItsStage) {
    std::vector<uint32_t> list;
    for (uint32_t s = 1; s <= 15; ++s) list.push_back(s);
    town(list);
    wheel->initBattleStages();
    struct Case {
        unsigned level;
        unsigned kind;
        int cell;
        float degrees;
    };
    // Level 802 belongs to stage 8, which lies in cell 7 of a list that starts at stage 1. The
    // first and the last cell are reached only at the ends of the range, 22 and -22.
    for (const Case& c : {Case{802, 0, 7, -1.25f}, Case{103, 1, 0, 22.0f}, Case{1503, 2, 14, -22.0f},
                          Case{501, 0, 4, 18.1f}}) {
        SCOPED_TRACE(c.level);
        // Hiding clears the marks and targets of the case before. The layers are then set to 3, a
        // value no case expects, so a match proves that the highlight turned them.
        wheel->setVisible(false);
        for (int i = 0; i < 8; ++i) wheel->getWheelLayer(i)->setRotation(3.0f);
        wheel->HighlightDLevelStage(c.level, c.kind);
        expectAllRotations(c.degrees);
        StageUnitCtl* cell = wheel->getStageCell(c.cell);
        EXPECT_TRUE(partShown(cell, StageUnitCtl::kHighlightTag));
        // Each highlight shows the general mark. Kind 1 adds the material mark, kind 2 the
        // potential mark, and kind 0 adds neither of them.
        EXPECT_EQ(c.kind == 1, partShown(cell, StageUnitCtl::kMaterialTag));
        EXPECT_EQ(c.kind == 2, partShown(cell, StageUnitCtl::kPotentialTag));
        EXPECT_EQ(c.level, wheel->getTarget(static_cast<int>(c.kind)));
    }
    // A level no cell holds turns nothing and marks nothing.
    wheel->setVisible(false);
    for (int i = 0; i < 8; ++i) wheel->getWheelLayer(i)->setRotation(3.0f);
    // The level is still kept as the target of kind 0 although no cell holds it, as the last check
    // of this test shows.
    wheel->HighlightDLevelStage(9999, 0);
    expectAllRotations(3.0f);
    for (int i = 0; i < CBattleStageChooseLayer::kCellCount; ++i)
        EXPECT_FALSE(partShown(wheel->getStageCell(i), StageUnitCtl::kHighlightTag)) << i;
    // A kind beyond potential marks the stage but keeps no target.
    wheel->HighlightDLevelStage(802, 5);
    EXPECT_TRUE(partShown(wheel->getStageCell(7), StageUnitCtl::kHighlightTag));
    // The comparison counts as 1 or 0, so 9999 is expected for kind 0 and 0 for the other two.
    // Level 802, given with kind 5, must not turn up in any of them.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(9999u * (k == 0), wheel->getTarget(k));
}

TEST_F(StageChooseTest, AHighlightFromTheTrackOpensTheWheelAtItsStageAndHidingClearsIt) {
    std::vector<uint32_t> list;
    for (uint32_t s = 1; s <= 15; ++s) list.push_back(s);
    town(list);
    // Asked before the cells ever held this town's stages.
    wheel->HighlightDLevelStage(1002, 1);
    open();
    ASSERT_TRUE(wheel->isVisible());
    // Level 1002 belongs to stage 10 in cell 9. The stored target is applied when the wheel opens,
    // in place of the usual start at 22.
    expectAllRotations(-12.7f);
    EXPECT_TRUE(partShown(wheel->getStageCell(9), StageUnitCtl::kMaterialTag));
    mainLayer->popTopmostUI(wheel, false);
    EXPECT_FALSE(wheel->isVisible());
    // Hiding drops all three targets together with the marks, which is why the next opening starts
    // at 22 again.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(0u, wheel->getTarget(k));
    EXPECT_FALSE(partShown(wheel->getStageCell(9), StageUnitCtl::kHighlightTag));
    EXPECT_FALSE(partShown(wheel->getStageCell(9), StageUnitCtl::kMaterialTag));
    open();
    expectAllRotations(22.0f);
}

TEST_F(StageChooseTest, TheNewestStageAnnouncesItselfOnce) {
    town({1, 2, 3});
    level(301)->MinLevel = 5;  // stage 3 still hidden: stage 2 is the newest
    open();
    // Half a second falls within the pop-in, where the scale is still below 1. Another second is
    // enough for it to end.
    run(0.5f);
    EXPECT_LT(wheel->getStageCell(1)->getScale(), 0.99f) << "popping in";
    EXPECT_FLOAT_EQ(1.0f, wheel->getStageCell(0)->getScale());
    run(1.0f);
    EXPECT_FLOAT_EQ(1.0f, wheel->getStageCell(1)->getScale());
    // The hero remembers the announcement under the first level of the stage, here 201. Stage 1 is
    // not marked although it is open, and stage 3 must stay unmarked so that it can announce
    // itself later.
    EXPECT_TRUE(hero->TestBattleStageDLvelShow(201));
    EXPECT_FALSE(hero->TestBattleStageDLvelShow(101));
    EXPECT_FALSE(hero->TestBattleStageDLvelShow(301));
    // Once shown it stands still on the next show.
    mainLayer->popTopmostUI(wheel, false);
    open();
    // Sampled at the same moment as the first time, when an animation would still be visible in
    // the scale.
    run(0.5f);
    EXPECT_FLOAT_EQ(1.0f, wheel->getStageCell(1)->getScale());
}

TEST_F(StageChooseTest, AStoredResultRefillsTheCells) {
    town({1});
    wheel->initBattleStages();
    EXPECT_FALSE(wheel->getStageCell(1)->isVisible());
    town({1, 2});
    // The changed list alone does not refill the cells; the stored result does. Stage 2 appears
    // although the wheel has not been opened in this test.
    schedule->SetSchedule(101, Tessarine::BE_ThreeStars);
    EXPECT_TRUE(wheel->getStageCell(1)->isVisible()) << "refilled while hidden";
}

// ---- tapping a stage ----

TEST_F(StageChooseTest, ATreasureBoxStageOpensItsBox) {
    town({20, 1});
    open();
    // Drops what opening the wheel sent, so that the count below covers the tap alone.
    takeFrames();
    StageUnitCtl* box = wheel->getStageCell(0);
    wheel->btnChooseStageCallback(box);
    EXPECT_EQ(nullptr, wheel->getDLevelChooseLayer()) << "no difficulty dialog for a box";
    std::vector<Bytes> frames = takeFrames();
    ASSERT_EQ(2u, frames.size());
    // The request carries the level, 2001, while the log frame that follows it carries the stage,
    // 20.
    EXPECT_EQ(test_support::IntPacketFrame(270, 2001), frames[0]);
    EXPECT_EQ(LogFrame(4, 0, 20), frames[1]);
    EXPECT_TRUE(box->getEnable());
    // Opened already: the box refuses and the cell stays locked.
    schedule->SetSchedule(2001, Tessarine::BE_OneStar);
    wheel->btnChooseStageCallback(box);
    EXPECT_FALSE(box->getEnable());
    frames = takeFrames();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(LogFrame(4, 0, 20), frames[0]);
    EXPECT_FALSE(test_support::TakeToast().empty());
}

// ---- the difficulty dialog ----

TEST_F(StageChooseTest, OnlyRanksOneToThreeAreOffered) {
    town({30});
    open();
    CBattleDLevelChooseLayer* dialog = tapStage(0);
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Levels of other ranks keep their cell and are only hidden, so a cell's index stays equal to
    // the level's index in the stage.
    ASSERT_EQ(4u, dialog->getGrid()->getUnitCount());
    const bool shown[] = {false, true, false, true};
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(shown[i], levelCell(dialog, i)->isVisible()) << i;
    // Rank 2 waits for 4 stars on rank 1.
    EXPECT_FALSE(levelCell(dialog, 3)->getEnable());
    EXPECT_TRUE(levelCell(dialog, 1)->getEnable());
    EXPECT_EQ("关卡30", std::string(dynamic_cast<cocos2d::CCLabelProtocol*>(
                                       Tessarine::NodeUtil::getDeepChildByTag(dialog, CBattleDLevelChooseLayer::kNameTag))
                                       ->getString()));
    std::vector<Bytes> frames = takeFrames();
    ASSERT_FALSE(frames.empty());
    // Only the last frame is compared, because the frames from opening the wheel have not been
    // taken out before.
    EXPECT_EQ(LogFrame(4, 0, 30), frames.back());
}

TEST_F(StageChooseTest, TheChosenLevelShowsItsCostsAndReward) {
    town({30});
    open();
    CBattleDLevelChooseLayer* dialog = tapStage(0);
    ASSERT_NE(nullptr, dialog);
    // The dialog opens with index 0 chosen, although that level's rank is not offered and its cell
    // is hidden.
    EXPECT_FALSE(partShown(dialog, CBattleDLevelChooseLayer::kRewardTag)) << "the rank-0 level has none";
    dialog->btnDlevChooseCallBack(levelCell(dialog, 1));
    EXPECT_EQ(1u, dialog->getChosenIndex());
    EXPECT_TRUE(levelCell(dialog, 1)->isChosen());
    EXPECT_FALSE(levelCell(dialog, 0)->isChosen());
    auto icon = [&](int tag) {
        return dynamic_cast<Tessarine::IconValueCtl*>(Tessarine::NodeUtil::getDeepChildByTag(dialog, tag));
    };
    ASSERT_NE(nullptr, icon(CBattleDLevelChooseLayer::kCopperTag));
    EXPECT_TRUE(icon(CBattleDLevelChooseLayer::kCopperTag)->isVisible());
    // The labels show level 3002's attributes: CostMoney 50, CostEnery 6 and FBP 1200. The
    // reward's name is found through FBG, which is the Guid of item 10.
    EXPECT_STREQ("50", icon(CBattleDLevelChooseLayer::kCopperTag)->valueLabel->getString());
    EXPECT_STREQ("6", icon(CBattleDLevelChooseLayer::kStaminaTag)->valueLabel->getString());
    EXPECT_STREQ("1200", icon(CBattleDLevelChooseLayer::kNumberTag)->valueLabel->getString());
    EXPECT_TRUE(icon(CBattleDLevelChooseLayer::kRewardTag)->isVisible());
    EXPECT_STREQ("宝剑", icon(CBattleDLevelChooseLayer::kRewardTag)->valueLabel->getString());
    EXPECT_FALSE(partShown(dialog, CBattleDLevelChooseLayer::kClearedTag));
    // Two stars are enough for the level to count as cleared. The dialog is refreshed through
    // updateData, so that it reads the new result.
    schedule->SetSchedule(3002, Tessarine::BE_TwoStars);
    dialog->updateData(30, 1);
    EXPECT_TRUE(partShown(dialog, CBattleDLevelChooseLayer::kClearedTag));
    // Zero costs hide the copper and the number.
    dialog->btnDlevChooseCallBack(levelCell(dialog, 0));
    EXPECT_FALSE(icon(CBattleDLevelChooseLayer::kCopperTag)->isVisible());
    EXPECT_FALSE(icon(CBattleDLevelChooseLayer::kNumberTag)->isVisible());
}

TEST_F(StageChooseTest, TwoTargetsOnOneStageChooseThePotentialOne) {
    town({4});
    open();
    struct Case {
        unsigned mission, material, potential;
        unsigned chosen;
    };
    // The potential level is chosen before the material one, and that before the mission's. In the
    // first case 402 wins over 403 and gives index 1; in the second, without a potential level,
    // 403 gives index 2. The last case puts all three marks on one cell.
    for (const Case& c : {Case{403, 0, 402, 1}, Case{402, 403, 0, 2}, Case{0, 401, 402, 1}, Case{401, 0, 0, 0},
                          Case{402, 402, 402, 1}}) {
        SCOPED_TRACE(std::to_string(c.mission) + "/" + std::to_string(c.material) + "/" + std::to_string(c.potential));
        // Hiding and showing the wheel clears the targets of the case before, so a kind given as 0
        // here really has none.
        wheel->setVisible(false);
        wheel->setVisible(true);
        if (c.mission) wheel->HighlightDLevelStage(c.mission, 0);
        if (c.material) wheel->HighlightDLevelStage(c.material, 1);
        if (c.potential) wheel->HighlightDLevelStage(c.potential, 2);
        CBattleDLevelChooseLayer* dialog = tapStage(0);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(c.chosen, dialog->getChosenIndex());
        EXPECT_TRUE(levelCell(dialog, c.chosen)->isChosen());
        for (unsigned i = 0; i < 3; ++i) {
            const unsigned id = 401 + i;
            Tessarine::BattleDlevChooseCtl* cell = levelCell(dialog, i);
            EXPECT_EQ(id == c.mission, partShown(cell, Tessarine::BattleDlevChooseCtl::kMissionHighlightTag)) << i;
            EXPECT_EQ(id == c.material, partShown(cell, Tessarine::BattleDlevChooseCtl::kMaterialHighlightTag)) << i;
            EXPECT_EQ(id == c.potential, partShown(cell, Tessarine::BattleDlevChooseCtl::kPotentialHighlightTag)) << i;
        }
    }
}

// ---- entering a battle ----

TEST_F(StageChooseTest, EnteringRefusesWithoutSendingAnything) {
    town({30});
    open();
    CBattleDLevelChooseLayer* dialog = tapStage(0);
    ASSERT_NE(nullptr, dialog);
    struct Case {
        const char* what;
        unsigned index;
        unsigned copper;
        unsigned stamina;
        std::string toast;
        bool message;
    };
    // Puts level 3001 above the hero's level for the second case. The other cases use other
    // indexes and are not affected.
    level(3001)->MinLevel = 9;
    // The stage has indexes 0 to 3, so 4 is the first one past them. 49 copper and 5 stamina are
    // each one short of level 3002's costs. Missing copper brings up a message box and no toast,
    // missing stamina neither of the two.
    for (const Case& c :
         {Case{"index past the levels", 4, 100, 10, "未找到相应关卡", false},
          Case{"level not yet open", 0, 100, 10, "关卡不可进入！", false},
          Case{"no access to rank 2", 3, 100, 10, "前一难度4星以上才能进入本关卡", false},
          Case{"short of copper", 1, 49, 10, "", true}, Case{"short of stamina", 1, 100, 5, "", false}}) {
        SCOPED_TRACE(c.what);
        hero->currencies[Tessarine::MoneyClassify_Copper] = static_cast<int>(c.copper);
        setStamina(c.stamina);
        takeFrames();
        dialog->setVisible(true);
        dialog->enterBattle(c.index, nullptr);
        EXPECT_TRUE(takeFrames().empty());
        EXPECT_EQ(c.toast, test_support::TakeToast());
        EXPECT_EQ(c.message, messageShown());
        // A box left on the scene would make messageShown true for the next case.
        if (cocos2d::CCNode* box = director->getRunningScene()->getChildByTag(Tessarine::MessageLayer::kBoxTag))
            box->removeFromParentAndCleanup(true);
        EXPECT_TRUE(dialog->isVisible());
    }
    // A level missing from the table.
    stages.reset();
    // Stage 30 now lists only level 7777, which the level table does not have. The index is valid
    // this time, so the refusal comes from the level lookup and has a text of its own.
    stages.reset(new Swap<Tessarine::BattleStageAttribute>(
        Tessarine::theAtt.m_BattleStageAttribute,
        "<Table><item ID=\"30\" Guid=\"" + Guid(3, 30) + "\" Name=\"x\" DLvels=\"7777;\"/></Table>"));
    dialog->enterBattle(0, nullptr);
    EXPECT_EQ("未找到相应关卡数据", test_support::TakeToast());
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(StageChooseTest, EnteringPutsOnFreeEquipmentAndAsksForTheBattle) {
    town({30});
    // Exactly the costs of level 3002: having just enough must be accepted.
    hero->currencies[Tessarine::MoneyClassify_Copper] = 50;
    setStamina(6);
    // Two unworn coats in the bag, slots 1 and 3.
    ASSERT_TRUE(hero->GetWallet(Tessarine::Wallet_1));
    // Four slots make room for slots 1 and 3. The gaps between the coats show that the whole bag
    // is searched and not just its start.
    hero->GetWallet(Tessarine::Wallet_1)->ResizeSlot(4, Tessarine::WalletSynch_Silent);
    for (unsigned long slot : {1ul, 3ul})
        ASSERT_TRUE(hero->GetWallet(Tessarine::Wallet_1)
                        ->PlaceItem(slot, Tessarine::QMGoods::make(11u), Tessarine::WalletSynch_Silent));
    open();
    CBattleDLevelChooseLayer* dialog = tapStage(0);
    ASSERT_NE(nullptr, dialog);
    dialog->btnDlevChooseCallBack(levelCell(dialog, 1));
    cocos2d::CCMenuItem* enter = dynamic_cast<cocos2d::CCMenuItem*>(
        Tessarine::NodeUtil::getDeepChildByTag(dialog, CBattleDLevelChooseLayer::kEnterButtonTag));
    ASSERT_NE(nullptr, enter);
    // Choosing the stage has sent frames and may have played sounds, so both are marked off here
    // and only the button's effects are compared.
    takeFrames();
    const size_t soundsBefore = app->sounds.size();
    dialog->btnEnterCallback(enter);

    std::vector<Bytes> expected;
    // The coats are put on before the battle is asked for, in the order of their slots, and the
    // log comes last. Comparing whole vectors also rules out any further frame.
    for (unsigned slot : {1u, 3u}) {
        Tessarine::NetPacket_WalletUseGoods wear(69);
        wear.unitIndex = 0;
        wear.walletNumber = 1;
        wear.operation = 1;
        wear.slot = slot;
        expected.push_back(test_support::PacketFrame(wear));
    }
    expected.push_back(test_support::IntIntPacketFrame(260, 3002, 1));
    expected.push_back(LogFrame(5, 0, 0));
    EXPECT_EQ(expected, takeFrames());
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_GT(app->sounds.size(), soundsBefore);
    // The expected sound is read from the application's own configuration, so changing the setting
    // does not break the test.
    EXPECT_EQ(std::string(app->getConfig().FindAttribValueEx("Sound/OpenFight").c_str()), app->sounds.back());
    EXPECT_EQ(50, hero->GetCurrency(Tessarine::MoneyClassify_Copper)) << "the server takes the costs";

    // The button comes back after 10 s, or at once when the dialog reopens.
    EXPECT_FALSE(enter->isEnabled());
    // 9.5 s are just short of the 10 s and 0.6 s more, 10.1 in all, just past them.
    run(9.5f);
    EXPECT_FALSE(enter->isEnabled());
    run(0.6f);
    EXPECT_TRUE(enter->isEnabled());
    dialog->btnEnterCallback(enter);
    EXPECT_FALSE(enter->isEnabled());
    // Tapping the stage opens the dialog again right after the second press, so the button cannot
    // have come back through the waiting time.
    tapStage(0);
    EXPECT_TRUE(enter->isEnabled());
}

TEST_F(StageChooseTest, FreeLevelsSkipBothCostChecks) {
    town({1});
    hero->currencies[Tessarine::MoneyClassify_Copper] = 0;
    setStamina(0);
    open();
    CBattleDLevelChooseLayer* dialog = tapStage(0);
    ASSERT_NE(nullptr, dialog);
    takeFrames();
    // Calls enterBattle without the button, and the bag holds nothing to wear. The battle request
    // is then the only frame: the log frame of the test before belongs to the button's handler.
    dialog->enterBattle(0, nullptr);
    const std::vector<Bytes> frames = takeFrames();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(test_support::IntIntPacketFrame(260, 101, 1), frames[0]);
}

// ---- closing ----

TEST_F(StageChooseTest, ClosingPopsTheWheelAndForgetsTheReopen) {
    town({1});
    open();
    // Only the wheel is on the UI stack. The difficulty dialog is not pushed there, so opening and
    // hiding it leaves the size at 1.
    ASSERT_EQ(1u, mainLayer->getUIStack().size());
    CBattleDLevelChooseLayer* dialog = tapStage(0);
    ASSERT_NE(nullptr, dialog);
    // The difficulty dialog's back key only hides it.
    dialog->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), cocos2d::kCCTouchEventKeyBack, nullptr);
    run(0.5f);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(1u, mainLayer->getUIStack().size());
    wheel->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), cocos2d::kCCTouchEventKeyBack, nullptr);
    EXPECT_TRUE(mainLayer->getUIStack().empty());
    EXPECT_FALSE(wheel->isVisible());
    // The hook started with "Info x", so an empty text shows that closing the wheel replaced it.
    EXPECT_EQ("", hooks.reopen);
    // The switch into a battle closes it through the scene hooks.
    open();
    hooks.closeBattleStageChooseLayer(mainLayer);
    EXPECT_TRUE(mainLayer->getUIStack().empty());
    // Closing hides the wheel and takes it off the stack without destroying it, so pointers to it
    // stay usable for the next opening.
    EXPECT_EQ(wheel, mainLayer->getBattleStageChooseLayer()) << "kept";
}

// The switch into a battle closes the NPC's dialog the wheel was opened
// from, so the fight's card is not laid over it back in the town; a dialog
// of another kind under the wheel stays.
TEST_F(StageChooseTest, TheSwitchIntoABattleClosesTheNpcDialogUnderTheWheel) {
    town({1});
    cocos2d::CCNode* npc = mainLayer->getInteractiveLayer();
    cocos2d::CCNode* missions = mainLayer->getMissionLayer();
    ASSERT_TRUE(npc && missions);
    // Each case gives the dialog pushed below the wheel and the stack size left after the switch:
    // 0 when it closes with the wheel, 1 when it stays.
    const struct {
        cocos2d::CCNode* under;
        size_t left;
    } cases[] = {{npc, 0}, {missions, 1}};
    for (const auto& c : cases) {
        mainLayer->pushUI(c.under, 0, false);
        open();
        ASSERT_EQ(2u, mainLayer->getUIStack().size());
        hooks.closeBattleStageChooseLayer(mainLayer);
        EXPECT_EQ(c.left, mainLayer->getUIStack().size()) << (c.under == npc ? "NPC dialog" : "missions");
        // The mission dialog is still on the stack after its case. Clearing it keeps the size
        // checks independent of the order of the cases.
        mainLayer->closeAllUI();
    }
}

// ---- pictures ----

class StageChooseRender : public StageChooseTest {
protected:
    // Asks the fixture for offscreen drawing, which the tests of this class need for reading
    // pixels and saving pictures.
    bool offscreen() const override { return true; }

    // The box a node covers on the screen (design points, y up).
    static cocos2d::CCRect ScreenBox(cocos2d::CCNode* node) {
        // The node's own rectangle is carried through all its parents' transforms, so scaling and
        // position are both counted. Two such boxes can be compared even when the nodes have
        // different parents.
        const cocos2d::CCSize size = node->getContentSize();
        return cocos2d::CCRectApplyAffineTransform(cocos2d::CCRect(0, 0, size.width, size.height),
                                                   node->nodeToWorldTransform());
    }
    // The share of a picture's opaque inner pixels (a border of inset
    // points left out) that the last frame shows where the picture lies at
    // box, each darkened to tint / 255.
    double ShownShare(const char* path, const cocos2d::CCRect& box, int tint, int inset) {
        // Both cases without anything to compare, a picture no larger than its border and one
        // without opaque pixels, return -1. That fails any check for a minimum share.
        const image_test_support::Picture picture = image_test_support::decodePicture(path);
        const int w = picture.width, h = picture.height;
        if (w <= 2 * inset || h <= 2 * inset) return -1;
        const float sx = box.size.width / w, sy = box.size.height / h;
        int opaque = 0, shown = 0;
        // Every second pixel in both directions is enough for a share and cuts the work to a
        // quarter.
        for (int y = inset; y < h - inset; y += 2)
            for (int x = inset; x < w - inset; x += 2) {
                const unsigned char* p = picture.at(x, y);
                // Pixels that are partly see-through mix with what lies behind them, so their
                // colour on the screen cannot be foretold from the picture.
                if (p[3] < 255) continue;
                ++opaque;
                // With a tint of 120 a channel of 200 is expected as 200 * 120 / 255 = 94. A tint
                // of 255 leaves the colour as it is.
                const cocos2d::ccColor4B want = cocos2d::ccc4(p[0] * tint / 255, p[1] * tint / 255, p[2] * tint / 255, 255);
                // The picture's rows run down from its top while the screen's y runs up, so y is
                // taken off the box's upper edge. The added 0.5 aims at the middle of the pixel.
                const cocos2d::ccColor4B got =
                    renderer.pixelAtPoint(box.getMinX() + (x + 0.5f) * sx, box.getMaxY() - (y + 0.5f) * sy);
                if (render_test_support::OffscreenRenderer::colorNear(got, want, 24)) ++shown;
            }
        return opaque > 0 ? static_cast<double>(shown) / opaque : -1;
    }
    // A shown label of the dialog with exactly that text; null when none.
    static cocos2d::CCNode* ShownLabel(cocos2d::CCNode* root, const std::string& text) {
        // Searches depth first and passes over a hidden child with all that is under it, so a
        // label found has no hidden node between itself and the root. The root itself is not
        // tested.
        cocos2d::CCArray* children = root ? root->getChildren() : nullptr;
        for (unsigned i = 0; children && i < children->count(); ++i) {
            cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(children->objectAtIndex(i));
            if (!child->isVisible()) continue;
            // The label protocol is a separate interface and not a kind of node, so the cast has
            // to be a dynamic one. It gives null for nodes without text.
            cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(child);
            if (label && label->getString() && text == label->getString()) return child;
            if (cocos2d::CCNode* found = ShownLabel(child, text)) return found;
        }
        return nullptr;
    }
};

TEST_F(StageChooseRender, TheWheelAndTheDifficultyDialog) {
    std::vector<uint32_t> list;
    for (uint32_t s = 1; s <= 12; ++s) list.push_back(s);
    town(list);
    level(701)->MinLevel = 50;
    open();
    // Pictures are delivered before the run and again after it, so that those asked for in between
    // are also there when the frame is read.
    ASSERT_TRUE(deliverPictures());
    run(1.0f);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("StageChooseRender", "wheel"));
    // What the pictures are for: the town's stages on the wheel (stage 7,
    // above the hero's level, greyed and closed), the wheel turned to a
    // marked potential level, then a stage's ranks with the chosen one's
    // costs and reward.
    EXPECT_TRUE(wheel->isVisible());
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(wheel->getStageCell(i)->isVisible()) << i;
        // Stage 7 lies in cell 6, the last one checked: it must be visible but not enabled, while
        // the six before it are both.
        EXPECT_EQ(i < 6, wheel->getStageCell(i)->getEnable()) << i;
    }

    wheel->HighlightDLevelStage(1002, 2);
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("StageChooseRender", "wheel_turned"));
    EXPECT_TRUE(partShown(wheel->getStageCell(9), StageUnitCtl::kHighlightTag));
    EXPECT_TRUE(partShown(wheel->getStageCell(9), StageUnitCtl::kPotentialTag));
    EXPECT_EQ(1002u, wheel->getTarget(2));

    // Stage 1: rank 1 cleared with four stars, rank 2 open, rank 3 locked.
    Tessarine::BattleStageDLevelAttribute* second = level(102);
    second->CostMoney = 30;
    second->CostEnery = 5;
    second->FBP = 800;
    second->FBG = level(3002)->FBG;
    // Four stars on rank 1 are what rank 2 asks for. Rank 3 stays locked, since nothing is stored
    // for level 102.
    schedule->SetSchedule(101, Tessarine::BE_FourStars);
    CBattleDLevelChooseLayer* dialog = tapStage(0);
    ASSERT_NE(nullptr, dialog);
    dialog->btnDlevChooseCallBack(levelCell(dialog, 1));
    ASSERT_TRUE(deliverPictures());
    run(0.5f);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("StageChooseRender", "difficulty"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ("关卡1", std::string(dynamic_cast<cocos2d::CCLabelProtocol*>(
                                      Tessarine::NodeUtil::getDeepChildByTag(dialog, CBattleDLevelChooseLayer::kNameTag))
                                      ->getString()));
    EXPECT_EQ(1u, dialog->getChosenIndex());
    EXPECT_TRUE(levelCell(dialog, 1)->isChosen());
    // Hides the fixture's open() for the rest of this test, so the wheel cannot be opened by that
    // name below.
    const bool open[] = {true, true, false};
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(open[i], levelCell(dialog, i)->getEnable()) << i;
    // A missing or hidden icon gives a text of its own, so the comparison fails with a readable
    // message instead of reading through null.
    auto value = [&](int tag) {
        auto* icon = dynamic_cast<Tessarine::IconValueCtl*>(Tessarine::NodeUtil::getDeepChildByTag(dialog, tag));
        return icon && icon->isVisible() ? std::string(icon->valueLabel->getString()) : std::string("<hidden>");
    };
    EXPECT_EQ("30", value(CBattleDLevelChooseLayer::kCopperTag));
    EXPECT_EQ("5", value(CBattleDLevelChooseLayer::kStaminaTag));
    EXPECT_EQ("800", value(CBattleDLevelChooseLayer::kNumberTag));
    EXPECT_EQ("宝剑", value(CBattleDLevelChooseLayer::kRewardTag));

    // What the screen shows of the cells: each its own plaque (the locked
    // one greyed), the locked text clear of the plaque's name, the frame
    // around the chosen cell's plaque and stars and no more.
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Tessarine::BattleDlevChooseCtl* cell = levelCell(dialog, i);
        cocos2d::CCNode* slot =
            Tessarine::NodeUtil::getDeepChildByTag(cell, Tessarine::BattleDlevChooseCtl::kPictureTag);
        ASSERT_NE(nullptr, slot);
        const cocos2d::CCRect plaque = ScreenBox(slot);
        const kdx_singlebyte::XString path = Tessarine::UIXMLMgr::sharedUIXMLMgr()->get_BattleDlevChooseImgPath(i);
        // At least nine tenths of the sampled pixels must match the plaque's own picture. A locked
        // plaque is compared darkened to 120, and six pixels at each edge are left out.
        EXPECT_GT(ShownShare(path.c_str(), plaque, open[i] ? 255 : 120, 6), 0.9) << path.c_str();
        cocos2d::CCNode* locked =
            Tessarine::NodeUtil::getDeepChildByTag(cell, Tessarine::BattleDlevChooseCtl::kLockedTextTag);
        ASSERT_NE(nullptr, locked);
        EXPECT_EQ(!open[i], locked->isVisible());
        // Checked by boxes and not by pixels: the locked text must not touch the plaque at all,
        // because the plaque carries the level's name.
        if (locked->isVisible()) EXPECT_FALSE(ScreenBox(locked).intersectsRect(plaque)) << "未开启 over the plaque";
    }
    cocos2d::CCNode* frame = Tessarine::NodeUtil::getDeepChildByTag(levelCell(dialog, 1),
                                                                    Tessarine::BattleDlevChooseCtl::kChooseFrameTag);
    ASSERT_TRUE(frame && frame->isVisible());
    cocos2d::CCRect shown = ScreenBox(Tessarine::NodeUtil::getDeepChildByTag(
        levelCell(dialog, 1), Tessarine::BattleDlevChooseCtl::kPictureTag));
    // The chosen cell has no result stored and so no star of its own to measure, while cell 0 has
    // four.
    cocos2d::CCNode* firstStar = Tessarine::NodeUtil::getDeepChildByTag(levelCell(dialog, 0),
                                                                        Tessarine::BattleDlevChooseCtl::kFirstStarTag);
    ASSERT_TRUE(firstStar && firstStar->isVisible());
    // The stars' row of the chosen cell lies where cell 0 shows its stars.
    const float starsBottom = ScreenBox(firstStar).getMinY();
    const cocos2d::CCRect box = ScreenBox(frame);
    // The frame must reach around the plaque at the sides, within a point, and from above its top
    // to below the stars. The two checks after that keep it from standing more than 12 points
    // clear at either end.
    EXPECT_LE(box.getMinX(), shown.getMinX() + 1);
    EXPECT_GE(box.getMaxX(), shown.getMaxX() - 1);
    EXPECT_GE(box.getMaxY(), shown.getMaxY());
    EXPECT_LE(box.getMinY(), starsBottom);
    EXPECT_LE(box.getMaxY() - shown.getMaxY(), 12.0f) << "an empty band above the plaque";
    EXPECT_LE(starsBottom - box.getMinY(), 12.0f) << "an empty band below the stars";

    // The costs and the rewards each under their names: the copper and the
    // stamina below "进入消耗", the item and the number below "通关奖励".
    cocos2d::CCNode* costs = ShownLabel(dialog, "进入消耗");
    cocos2d::CCNode* rewards = ShownLabel(dialog, "通关奖励");
    ASSERT_TRUE(costs && rewards);
    // With y running up, below means that the part's top is no higher than the caption's bottom,
    // give or take a point. Its left edge must start within the caption's width, or up to 8 points
    // before it.
    auto under = [&](cocos2d::CCNode* caption, int tag) {
        const cocos2d::CCRect head = ScreenBox(caption);
        const cocos2d::CCRect part = ScreenBox(Tessarine::NodeUtil::getDeepChildByTag(dialog, tag));
        return part.getMaxY() <= head.getMinY() + 1 && part.getMinX() >= head.getMinX() - 8 &&
               part.getMinX() < head.getMaxX();
    };
    EXPECT_TRUE(under(costs, CBattleDLevelChooseLayer::kCopperTag));
    EXPECT_TRUE(under(costs, CBattleDLevelChooseLayer::kStaminaTag));
    EXPECT_TRUE(under(rewards, CBattleDLevelChooseLayer::kRewardTag));
    EXPECT_TRUE(under(rewards, CBattleDLevelChooseLayer::kNumberTag));
    // A check in the other direction: if the reward also counted as lying under the costs, the
    // four checks above could not tell the two columns apart.
    EXPECT_FALSE(under(costs, CBattleDLevelChooseLayer::kRewardTag));
}

}  // namespace battlestagechoose_test
