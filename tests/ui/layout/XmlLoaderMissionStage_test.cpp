// The loaders of the mission, stage, chest and arena elements: each makes
// its widget, the mission rows take their three colours (defaults for
// anything but three numbers), the tracker row measures itself after its
// children, and the chest and arena cells skip colour, opacity and rotation.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LayoutCoreTestSupport.h"
#include "app/AppDelegate.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/controls/StageWidgets.h"
#include "ui/controls/TopListUnit.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"
#include "ui/layout/XmlLoader_CustomController.h"

namespace xmlloadermissionstage_test {

using cocos2d::CCNode;
using kdx_singlebyte::XmlParse;
using namespace Tessarine;

// Exercises the loaders by parsing small XML snippets into a shared host node and reading the
// resulting widgets back by tag. The fixture starts the engine with a temporary bundle, runs one
// frame so the scene is live, and then lets each test call build() as often as it needs. Children
// pile up in host across those calls, so tags have to stay distinct within a test. The checks
// cover widget types, colour parsing, a row's measured gap, and which common attributes each
// loader applies.
const char* const kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The channels are bytes promoted to int, so expected values must lie in 0 to 255; passing 256
// could never match, even where the XML said 256.
bool Same(const cocos2d::ccColor3B& c, int r, int g, int b) {
    return c.r == r && c.g == g && c.b == b;
}

class XmlLoaderMissionStage : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        cocos2d::CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kCjkFont);
        bundle.write("img/bg.png", image_test_support::solidPng(8, 8, 40, 40, 200));
        writeText("ui/config/ui_config_common.xml", "<common/>");
        writeText("ui/config/ui_data.xml", "<ui_data/>");
        UIXMLMgr::purgeData();
        app.reset(new AppDelegate());
        app->createAnchorNodes(cocos2d::CCPoint(0, 0), cocos2d::CCSize(1280, 720));
        mgr = UIXMLMgr::sharedUIXMLMgr();
        director = cocos2d::CCDirector::sharedDirector();
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        host = CommonNode::create();
        host->setContentSize(cocos2d::CCSize(600, 400));
        scene->addChild(host);
        // runWithScene only queues the scene; the first main loop pass makes it the running one.
        // Advancing the clock by 0 keeps that frame from moving time forward.
        cocos2d::CCClock::advance(0);
        director->mainLoop();
    }
    void TearDown() override {
        UIXMLMgr::purgeData();
        app.reset();
        engine_test_support::purgeEngine();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        cocos2d::CCImage::purgeFontCached();
        engine_test_support::restoreClock();
    }
    void writeText(const std::string& path, const std::string& text) {
        bundle.write(path, image_test_support::Bytes(text.begin(), text.end()));
    }
    // Adds to host and may be called repeatedly; each document is kept rather than replaced. A
    // parse failure is recorded with the offending text but does not end the call, and the result
    // returned is the manager's alone.
    bool build(const std::string& children) {
        docs.emplace_back(new XmlParse());
        const std::string text = "<root>" + children + "</root>";
        EXPECT_NE(docs.back()->Parse(text.c_str(), static_cast<unsigned long>(-1)), nullptr) << text;
        return mgr->createChildFromXml(host, docs.back().get());
    }
    template <class T>
    T* child(int tag) {
        // Gives null both for a missing tag and for a widget of another type, so one null check in
        // a test covers both. Only direct children of host are searched.
        return dynamic_cast<T*>(host->getChildByTag(tag));
    }

    image_test_support::TempBundle bundle;
    std::unique_ptr<AppDelegate> app;
    UIXMLMgr* mgr = nullptr;
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    CommonNode* host = nullptr;
    // Holds every parsed document until the fixture is destroyed, which is after TearDown has
    // released the widgets built from them.
    std::vector<std::unique_ptr<XmlParse>> docs;
};

TEST_F(XmlLoaderMissionStage, EachElementMakesItsWidget) {
    ASSERT_TRUE(build("<child ctype='stage_choose_ctl' t='1'/>"
                      "<child ctype='battle_chest_unit' t='2'/>"
                      "<child ctype='jjc_list_unit' t='3'/>"
                      "<child ctype='mission_list_ctl' t='4'/>"
                      "<child ctype='mission_track_ctl' t='5'/>"
                      "<child ctype='main_mission_track_ctl' t='6'/>"));
    EXPECT_NE(nullptr, child<StageUnitCtl>(1));
    EXPECT_NE(nullptr, child<BattleChestCtl>(2));
    EXPECT_NE(nullptr, child<TopListUnit>(3));
    EXPECT_NE(nullptr, child<MissionListUnit>(4));
    EXPECT_NE(nullptr, child<MissionTrackListUnit>(5));
    EXPECT_NE(nullptr, child<MainMissionTrackCtl>(6));
}

TEST_F(XmlLoaderMissionStage, MissionRowColoursTakeThreeNumbersOrTheirDefaults) {
    // Each case lists the attributes and the colours expected from them. Too few numbers
    // ('200,0'), too many ('1,2,3,4') and text ('x') all fall back to that colour's default,
    // independently of the other two. Three numbers out of range are still accepted and wrap to a
    // byte: 256,257,258 becomes 0,1,2.
    struct Case {
        const char* attributes;
        int normal[3], complete[3], invalid[3];
    } const cases[] = {
        {"", {255, 255, 20}, {20, 255, 20}, {255, 20, 20}},
        {" color3_invalid='200,0'", {255, 255, 20}, {20, 255, 20}, {255, 20, 20}},
        {" color3_normal='1,2,3' color3_complete='256,257,258' color3_invalid='9,8,7'",
         {1, 2, 3}, {0, 1, 2}, {9, 8, 7}},
        {" color3_normal='1,2,3,4' color3_complete='x'", {255, 255, 20}, {20, 255, 20}, {255, 20, 20}},
    };
    // Every case uses two tags, one per row type, and earlier rows stay in host. Stepping by 2
    // gives 10 and 11, then 12 and 13, up to 16 and 17, so a lookup never finds a row from a
    // previous case.
    int tag = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string attributes = c.attributes;
        ASSERT_TRUE(build("<child ctype='mission_track_ctl' t='" + std::to_string(tag) + "'" + attributes + "/>" +
                          "<child ctype='mission_list_ctl' t='" + std::to_string(tag + 1) + "'" + attributes +
                          "/>"));
        MissionTrackListUnit* track = child<MissionTrackListUnit>(tag);
        MissionListUnit* list = child<MissionListUnit>(tag + 1);
        ASSERT_NE(nullptr, track);
        ASSERT_NE(nullptr, list);
        for (const cocos2d::ccColor3B& got : {track->normalColor, list->normalColor})
            EXPECT_TRUE(Same(got, c.normal[0], c.normal[1], c.normal[2]));
        for (const cocos2d::ccColor3B& got : {track->completeColor, list->completeColor})
            EXPECT_TRUE(Same(got, c.complete[0], c.complete[1], c.complete[2]));
        // The invalid colour is checked on the tracker row only, unlike the other two, which are
        // compared on both row types.
        EXPECT_TRUE(Same(track->invalidColor, c.invalid[0], c.invalid[1], c.invalid[2]));
        tag += 2;
    }
}

TEST_F(XmlLoaderMissionStage, TrackerRowMeasuresItsGapAfterItsChildren) {
    // The labels' tags 1 and 2 do not clash with the rows' tags 1 and 2, because the labels are
    // children of the first row and the lookups search host. The anchor of 0,0 makes each position
    // the label's lower left corner, which the gap arithmetic relies on.
    ASSERT_TRUE(build("<child ctype='mission_track_ctl' t='1' csize='300,60,0,0'>"
                      "<child ctype='label' t='1' str='a' fontSize='16' csize='300,20,0,0' ap_x='0' ap_y='0'"
                      " position='1,1,0,36,0,0'/>"
                      "<child ctype='label' t='2' str='b' fontSize='16' csize='300,20,0,0' ap_x='0' ap_y='0'"
                      " position='1,1,0,4,0,0'/></child>"
                      "<child ctype='mission_track_ctl' t='2'/>"));
    ASSERT_NE(nullptr, child<MissionTrackListUnit>(1));
    // The upper label's bottom edge is at 36 and the lower one's top edge is at 4 + 20 = 24,
    // leaving a gap of 12. This can only be measured once both labels exist, so the loader has to
    // do it after building the row's children.
    EXPECT_FLOAT_EQ(36.0f - 4.0f - 20.0f, child<MissionTrackListUnit>(1)->getTitleGap());
    ASSERT_NE(nullptr, child<MissionTrackListUnit>(2)) << "a row without labels still builds";
    EXPECT_FLOAT_EQ(0.0f, child<MissionTrackListUnit>(2)->getTitleGap());
}

TEST_F(XmlLoaderMissionStage, ChestAndArenaCellsSkipTheDefaultStep) {
    // All four elements receive identical attributes, so any difference between the resulting
    // widgets comes from their loaders and not from the input.
    const std::string common = " csize='40,40,0,0' rotate='90' color3='10,20,30' opa='100' bgImg='img/bg.png'"
                               " bgsyn='1'";
    ASSERT_TRUE(build("<child ctype='battle_chest_unit' t='1'" + common + "/>" +
                      "<child ctype='jjc_list_unit' t='2'" + common + "/>" +
                      "<child ctype='stage_choose_ctl' t='3'" + common + "/>" +
                      "<child ctype='main_mission_track_ctl' t='4'" + common + "/>"));
    // An untouched node supplies the baseline colour and opacity, so the test does not hard-code
    // the constructor's defaults.
    CommonNode fresh;
    for (int tag : {1, 2}) {
        CommonNode* cell = child<CommonNode>(tag);
        ASSERT_NE(nullptr, cell) << tag;
        EXPECT_FLOAT_EQ(0.0f, cell->getRotation()) << tag;
        // As constructed.
        EXPECT_TRUE(Same(cell->getColor(), fresh.getColor().r, fresh.getColor().g, fresh.getColor().b)) << tag;
        EXPECT_EQ(fresh.getOpacity(), cell->getOpacity()) << tag;
        // The background is created even though the other attributes are skipped, so these cells
        // ignore only part of the common string.
        EXPECT_NE(nullptr, cell->getChildByTag(2)) << "background at tag 2";
    }
    StageUnitCtl* stage = child<StageUnitCtl>(3);
    ASSERT_NE(nullptr, stage);
    // The counterpart to the cells above: the same rotate='90' and opa='100' do take effect here,
    // which shows that the attribute text itself is valid.
    EXPECT_FLOAT_EQ(90.0f, stage->getRotation());
    EXPECT_EQ(100, stage->getOpacity());
    EXPECT_NE(nullptr, stage->getChildByTag(-3)) << "background at tag -3";
    MainMissionTrackCtl* shortcut = child<MainMissionTrackCtl>(4);
    ASSERT_NE(nullptr, shortcut);
    EXPECT_FLOAT_EQ(90.0f, shortcut->getRotation());
    // This loader mixes the two behaviours: it applies the rotation as the stage element does, yet
    // puts its background at tag 2 as the cells do, not at -3.
    EXPECT_NE(nullptr, shortcut->getChildByTag(2)) << "background at tag 2";
    // Masking with kTouchFlags requires each of those bits to be set while allowing the widget to
    // carry others as well.
    EXPECT_EQ(BattleChestCtl::kTouchFlags, child<BattleChestCtl>(1)->getTouchFlags() & BattleChestCtl::kTouchFlags);
}

}  // namespace xmlloadermissionstage_test
