// Offscreen picture of a cooling skill key beside a ready one, and a skill
// icon (key mark, level, can-level-up mark) with the assist-skill popup
// beside it, drawn with the sample bundle's art, templates and popup layout.

#include "ui/controls/SkillWidgets.h"

#include <gtest/gtest.h>

#include <string>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/RenderTestSupport.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/SkillWidgetsTestSupport.h"

namespace skillwidgetsrender_test {

using cocos2d::CCPoint;
using cocos2d::CCSize;
using skill_widgets_test_support::SkillWidgetsFixture;
using Tessarine::SkillDescCtl;
using Tessarine::SkillIconCtl;
using Tessarine::SkillKeyCtl;

// The sample ui_data entry the skill widgets want (ImgPath 13).
const char* const kShotData =
    "<ui_data><ImgPath>i0;i1;i2;i3;i4;i5;i6;i7;i8;i9;i10;i11;i12;ui/image/common/frame_skill.png</ImgPath>"
    "</ui_data>";

// A battle key and a skill-page icon as the screens' layouts give them.
const char* const kShotWidgets =
    "<child name=\"shot_skill_key\" ctype=\"skill_key_unit\" csize=\"88,88,0,0\" "
    "bgImg=\"ui/image/skill/key_frame.png\" bgsyn=\"1\">"
    "<child ctype=\"node\" t=\"1000\" csize=\"72,72,0,0\" ap_x=\"0.5\" ap_y=\"0.5\" position=\"5,5,0,0,0,0\"/>"
    "<child ctype=\"progress\" t=\"1001\" zorder=\"2\" filename=\"ui/image/skill/key_shade.png\" ptype=\"0\" "
    "percent=\"0\" ap_x=\"0.5\" ap_y=\"0.5\" position=\"5,5,0,0,0,0\"/>"
    "<child ctype=\"label\" t=\"101\" str=\" \" fontSize=\"18\" fontBorder=\"1\" alignH=\"1\" csize=\"100,24,0,0\" "
    "position=\"2,8,0,-2,0,0\"/>"
    "<child ctype=\"sprite\" t=\"1003\" zorder=\"3\" tfile=\"ui/image/skill/ready_flash.png\" "
    "position=\"5,5,0,0,0,0\"/>"
    "</child>"
    "<child name=\"shot_skill_icon\" ctype=\"skill_unit\" show_name=\"1\" csize=\"80,80,0,0\" "
    "bgImg=\"ui/image/common/frame_skill.png\" bgsyn=\"1\">"
    "<child ctype=\"node\" t=\"1\" csize=\"64,64,0,0\" ap_x=\"0.5\" ap_y=\"0.5\" position=\"5,5,0,0,0,0\"/>"
    "<child ctype=\"label\" t=\"2\" str=\" \" fontSize=\"18\" fontBorder=\"1\" alignH=\"1\" csize=\"100,24,0,0\" "
    "position=\"2,8,0,-2,0,0\" visible=\"0\"/>"
    "<child ctype=\"sprite\" t=\"3\" zorder=\"3\" tfile=\"ui/image/common/mark_new.png\" position=\"7,7,10,-10,0,0\" "
    "visible=\"0\"/>"
    "<child ctype=\"label\" t=\"4\" zorder=\"4\" str=\" \" fontSize=\"16\" fontBorder=\"1\" alignH=\"1\" alignV=\"1\" "
    "csize=\"24,20,0,0\" ap_x=\"0.5\" ap_y=\"0.5\" position=\"7,7,10,-10,0,0\" visible=\"0\"/>"
    "<child ctype=\"node\" t=\"9\" zorder=\"3\" csize=\"34,20,0,0\" ap_x=\"1\" ap_y=\"0\" position=\"3,3,-2,2,0,0\" "
    "bgImg=\"ui/image/itemdesc/text_bg.png\" bgsyn=\"1\"/>"
    "<child ctype=\"label\" t=\"10\" zorder=\"4\" str=\" \" fontSize=\"16\" fontBorder=\"1\" alignH=\"1\" "
    "csize=\"34,20,0,0\" ap_x=\"1\" ap_y=\"0\" position=\"3,3,-2,2,0,0\"/>"
    "<child ctype=\"sprite\" t=\"6\" tfile=\"ui/image/common/mark_new.png\" visible=\"0\"/>"
    "</child>";

// Builds one picture from two keys of the same template, one cooling and one ready, and an icon
// with its popup. Besides saving the image it checks the shade of both keys and the popup's place
// while the nodes still exist.
TEST_F(SkillWidgetsFixture, ScreenshotOfSkillKeysAndTheSkillPopup) {
    render_test_support::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.start(1280, 720, 1280, 720));
    // The renderer's start resets the engine: the bundle and the scene again.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundle.root());
    // The files written below replace what the fixture's SetUp put in place, so anything the
    // manager has already loaded has to go first, or the two shot templates would not be found by
    // name.
    Tessarine::UIXMLMgr::purgeData();
    writeBundleCommonWith(kShotWidgets);
    writeText("ui/config/ui_data.xml", kShotData);
    copyFixture("../../assets/ui/config/ui_config_itemdesc.xml", "ui/config/ui_config_itemdesc.xml");
    // The anchor area has the same 1280 by 720 size as the renderer, the background and the layer,
    // so all positions below are in one coordinate space.
    app->createAnchorNodes(CCPoint(0, 0), CCSize(1280, 720));

    // Fetched again because the renderer's start reset the engine, so the pointer kept by the
    // fixture may no longer be the current director.
    director = cocos2d::CCDirector::sharedDirector();
    cocos2d::CCScene* shot = cocos2d::CCScene::create();
    shot->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(40, 60, 80, 255), 1280, 720));
    Tessarine::CommonNode* layer = Tessarine::CommonNode::create();
    layer->setContentSize(CCSize(1280, 720));
    shot->addChild(layer);
    director->runWithScene(shot);
    // The director takes up a scene given to runWithScene on its next frame. One frame of zero
    // time makes the scene current before widgets are added, without moving any clock.
    renderer.runFrames(1, 0.0f);

    SkillKeyCtl* cooling = mgr()->createNodeFromCommonCtlName<SkillKeyCtl>("shot_skill_key", layer);
    SkillKeyCtl* ready = mgr()->createNodeFromCommonCtlName<SkillKeyCtl>("shot_skill_key", layer);
    ASSERT_TRUE(cooling && ready);
    cooling->setPosition(CCPoint(100, 120));
    ready->setPosition(CCPoint(230, 120));
    cooling->setBindUnit(makeUnit(makeSkill("斩击", "ui/image/skill/icon_slash.png", 3)));
    ready->setBindUnit(makeUnit(makeSkill("寒冰", "ui/image/skill/icon_frost.png", 2)));
    // Only this key gets a cooldown. The other one stays idle, so the two can be compared side by
    // side in the saved picture.
    cooling->setCDMSecs(4000);

    SkillIconCtl* icon = mgr()->createNodeFromCommonCtlName<SkillIconCtl>("shot_skill_icon", layer);
    ASSERT_NE(nullptr, icon);
    icon->setPosition(CCPoint(900, 420));
    // The popup is given this same record, so the icon and the popup describe one skill. DamageMul
    // 1505 reads as 150% and Mana 30000 as 20%, as in the first row of TextLinesForDamageAndMana.
    Tessarine::SkillAttribute* assist = makeSkill("雷霆一击", "ui/image/skill/icon_frost.png", 5);
    assist->DamageMul = 1505;
    assist->Damage = 120;
    assist->Mana = 30000;
    assist->Desc = "召唤雷霆攻击前方敌人";
    icon->setBindUnit(makeUnit(assist));
    // Key 2 puts the number 2 on the icon's key mark. The call below adds the level-up mark in its
    // affordable colour.
    icon->setSkillUnitKey(2);
    icon->setCanUpLev(true, true);

    SkillDescCtl* popup = mgr()->createLayerWithXmlByPath<SkillDescCtl>(SkillDescCtl::kLayoutPath, layer);
    ASSERT_NE(nullptr, popup);
    // The icon serves as the anchor: the popup goes to its left with a gap of 10, so its x is 900
    // - 10 minus its own width, which is checked after the picture is taken.
    ASSERT_TRUE(popup->setSkill(assist, icon));
    popup->setVisible(true);

    // Frames of zero time let pending textures arrive while the 4 s cooldown stands still. The
    // limit of 200 frames keeps a load that never finishes from hanging the test.
    for (int i = 0; i < 200 && cocos2d::CCTextureCache::sharedTextureCache()->getAsyncPendingCount() > 0; ++i)
        renderer.runFrames(1, 0.0f);
    // 1.5 s into the 4 s cooldown.
    renderer.runFrames(15, 0.1f);
    // The pixels are read once the last frame is drawn and before stop, since saveScreenshot below
    // needs them.
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("SkillWidgets", "keys_and_popup"));
    EXPECT_TRUE(cooling->getCDProgress()->isVisible());
    EXPECT_FALSE(ready->getCDProgress()->isVisible());
    EXPECT_FLOAT_EQ(900.0f - 10.0f - popup->getContentSize().width, popup->getPositionX());
    renderer.stop();
    // The fixture's scene again, for its TearDown.
    cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
    // The fixture's director and scene members are both set again, because the ones used above
    // belonged to the offscreen run.
    director = cocos2d::CCDirector::sharedDirector();
    director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
    scene = cocos2d::CCScene::create();
    director->runWithScene(scene);
    // One frame of zero time makes the new scene the running one before TearDown starts.
    frame(0.0f);
}

}  // namespace skillwidgetsrender_test
