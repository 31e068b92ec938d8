// Offscreen picture of the mission tracker rows in their three colours, a
// grey and a playable stage cell, and an arena row with its figure, drawn
// with the sample bundle's templates and art.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/RenderTestSupport.h"
#include "net/packets/ArenaPackets.h"
#include "ui/controls/MissionStageTestSupport.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/controls/StageWidgets.h"
#include "ui/controls/TopListUnit.h"

namespace missionstagerender_test {

using cocos2d::CCPoint;
using mission_stage_test_support::MissionStageFixture;

// Draws three tracker rows, two stage cells and one arena row into an offscreen 1280 by 720 scene
// and saves the frame as a screenshot. For each group the test swaps sample tables in through the
// fixture, sets the record fields that decide the look, and then builds the widgets. The tracker
// rows come from the template below: its two %d take the row's position, and buildElement writes
// the text to a layout file and finds the row by tag 50. The checks cover building and saving, not
// how the picture looks.
const char* const kTrackRow =
    "<child ctype=\"mission_track_ctl\" t=\"50\" csize=\"360,60,0,0\" bgImg=\"ui/image/mission/track_bg.png\""
    " bgsyn=\"1\" position=\"7,7,%d,%d,0,0\">"
    "<child ctype=\"label\" t=\"1\" str=\" \" fontSize=\"20\" fontBorder=\"1\" csize=\"340,24,0,0\" ap_x=\"0\""
    " ap_y=\"0\""
    " position=\"1,1,8,30,0,0\"/>"
    "<child ctype=\"label\" t=\"2\" str=\" \" fontSize=\"18\" csize=\"340,22,0,0\" variable_height=\"1\""
    " ap_x=\"0\" ap_y=\"0\" position=\"1,1,8,4,0,0\"/></child>";

TEST_F(MissionStageFixture, ScreenshotOfTrackerRowsStageCellsAndAnArenaRow) {
    render_test_support::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.start(1280, 720, 1280, 720));
    // The renderer's start resets the engine: the bundle and the scene again.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundleRoot);
    App()->createAnchorNodes(CCPoint(0, 0), cocos2d::CCSize(1280, 720));
    App()->setLeadHero(hero);
    // Both are fixture members. buildElement puts its layers under scene, so it must be the
    // restarted engine's scene before the first widget is built.
    director = cocos2d::CCDirector::sharedDirector();
    scene = cocos2d::CCScene::create();
    director->runWithScene(scene);
    scene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(40, 60, 80, 255), 1280, 720));

    // Tracker rows: can accept (normal), level too low (invalid), payable
    // (complete).
    useNpcs({{1, "村长"}, {2, "守卫"}});
    useMissions({{1, "初入江湖"}, {2, "铁匠的请求"}, {3, "剿灭山贼"}});
    mission(1)->AcceptNavigate = npc(1)->Guid;
    // useMissions gives each mission level 1; 30 is above the hero's level 10, so this row turns
    // invalid.
    mission(2)->RequireMinLevel = 30;
    mission(3)->CompletedNavigate = npc(2)->Guid;
    // Progress 1 meets the FixedPurpose goal, which makes mission 3 payable.
    accept(3, 1);
    Tessarine::MissionTrackListUnit* rows[3] = {};
    for (int i = 0; i < 3; ++i) {
        char element[1024];
        // The vertical offsets are -16, -88 and -160: a step of 72 leaves 12 between rows 60 high.
        std::snprintf(element, sizeof(element), kTrackRow, 16, -16 - 72 * i);
        rows[i] = buildElement<Tessarine::MissionTrackListUnit>(element, "shot_row_" + std::to_string(i) + ".xml");
        ASSERT_NE(nullptr, rows[i]);
        EXPECT_TRUE(rows[i]->initWithMissionAttId(i + 1));
    }

    // Stage cells: one the hero may play, one grey.
    useStages({{1, "黑风岭"}, {2, "鬼哭崖"}}, {{11, "易"}, {12, "难"}, {21, "易"}});
    // The sample rows carry only id, Guid and name, so a stage has to be linked to its
    // difficulties here.
    stage(1)->DLvels = {11, 12};
    stage(1)->StageIcon = "ui/image/battle/stage_default.png";
    level(11)->Type = Tessarine::BST_TreasureBox;
    stage(2)->DLvels = {21};
    stage(2)->StageIcon = "ui/image/battle/stage_default.png";
    // This is the only difficulty of stage 2, and level 50 is out of reach for a level 10 hero, so
    // its cell is the grey one.
    level(21)->MinLevel = 50;
    for (unsigned int id = 1; id <= 2; ++id) {
        Tessarine::StageUnitCtl* cell = build<Tessarine::StageUnitCtl>("stage_choose_ctl", scene);
        ASSERT_NE(nullptr, cell);
        cell->setPosition(CCPoint(480.0f + 160.0f * (id - 1), 520));
        cell->SetStageId(id);
    }

    // The arena row of the first place with its figure.
    useFigures({{1, "布衣"}}, {});
    fashion(1)->Profession = Tessarine::Profession_1;
    fashion(1)->Fashion = static_cast<Tessarine::FashionClassify>(1);
    fashion(1)->ActFile = "act/fashion1_1.act";
    Tessarine::NetPacket_AthleticsTopList list(143);
    list.units[0].roleName = "风清扬";
    list.units[0].combatPower = 12800;
    list.units[0].profession = 1;
    list.units[0].fashionOrNpcId = 1;
    Tessarine::TopListUnit* top = build<Tessarine::TopListUnit>("jjc_list_unit", scene);
    ASSERT_NE(nullptr, top);
    top->setPosition(CCPoint(360, 100));
    top->SetUnit(0u);
    top->SetUnit(0u, list);
    ASSERT_NE(nullptr, top->getFigure());

    // Textures load asynchronously, so frames run until none is pending. The limit of 200 ends the
    // wait even if one never finishes loading.
    for (int i = 0; i < 200 && cocos2d::CCTextureCache::sharedTextureCache()->getAsyncPendingCount() > 0; ++i)
        renderer.runFrames(1, 0.0f);
    renderer.runFrames(3);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MissionStageWidgets", "tracker_stages_toplist"));
    renderer.stop();
}

}  // namespace missionstagerender_test
