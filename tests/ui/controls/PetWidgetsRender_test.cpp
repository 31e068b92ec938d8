// Offscreen picture of the pet icons (quality frames, stars, choose frame,
// lock mark) and the pet popup with two buttons, drawn with the sample
// bundle's art, templates and popup layout.

#include "ui/controls/PetWidgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/RenderTestSupport.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonScene.h"
#include "ui/controls/PetWidgetsTestSupport.h"

namespace petwidgetsrender_test {

using cocos2d::CCPoint;
using cocos2d::CCSize;
using pet_widgets_test_support::PetWidgetsFixture;
using Tessarine::PetDescCtl;
using Tessarine::PetDescFuncClassify;
using Tessarine::PetIconCtl;

// Lets the test fill the inherited function-layer slot directly. The layer is also added as a
// child, which is what gets it drawn.
class ShotScene : public Tessarine::CommonScene {
public:
    void setFuncLayer(cocos2d::CCNode* layer) { layers[Tessarine::GLSLC_FuncLayer] = layer; }
};

// The sample bundle's templates and art; the path lists the pet widgets
// want (the entries the sample ui_data.xml is to carry).
const char* const kShotData =
    "<ui_data><ImgPath>i0;i1;i2;i3;i4;i5;i6;i7;i8;i9;i10;i11;i12;i13;ui/image/pet/head_default.png</ImgPath>"
    "<PathFormat>f0;f1;f2;f3;f4;f5;f6;f7;f8;f9;f10;f11;ui/image/common/quality_frame_%d.png;f13;f14;"
    "ui/image/common/star_%d.png;ui/image/common/quality_frame_%d.png</PathFormat></ui_data>";

// The name attribute must match the one passed to createNodeFromCommonCtlName below. The inner
// nodes start hidden, so what shows of them in the picture was turned on by the icon's code.
const char* const kShotIcon =
    "<child name=\"shot_pet_icon\" ctype=\"pet_icon\" show_lev=\"1\" csize=\"96,96,0,0\" "
    "bgImg=\"ui/image/common/frame_pet.png\">"
    "<child ctype=\"label\" t=\"6\" zorder=\"3\" str=\" \" fontSize=\"18\" fontBorder=\"1\" csize=\"60,22,0,0\" ap_x=\"1\" "
    "ap_y=\"1\" position=\"9,9,-8,-6,0,0\" visible=\"0\"/>"
    "<child ctype=\"node\" t=\"10\" csize=\"96,96,0,0\" visible=\"0\"/>"
    "<child ctype=\"node\" t=\"11\" zorder=\"3\" csize=\"84,18,0,0\" position=\"2,2,0,4,0,0\" visible=\"0\"/>"
    "</child>";

TEST_F(PetWidgetsFixture, ScreenshotOfPetIconsAndThePopup) {
    render_test_support::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.start(1280, 720, 1280, 720));
    // The renderer's start resets the engine: the bundle and the scene again.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundle.root());
    // Dropped before the files are written again, so that the templates and path lists of this
    // test are the ones in use.
    Tessarine::UIXMLMgr::purgeData();
    writeBundleCommonWith(kShotIcon);
    // The lists go by position, and the short fillers hold the unused places. Counting from 0, the
    // default head is entry 14 of the image paths; the formats in use are entries 12, 15 and 16.
    writeText("ui/config/ui_data.xml", kShotData);
    copyFixture("../../assets/ui/config/ui_config_petdesc.xml", "ui/config/ui_config_petdesc.xml");
    bundle.link("ui/image", std::string(TEST_FIXTURES_DIR) + "/../../assets/ui/image");
    app->createAnchorNodes(CCPoint(0, 0), CCSize(1280, 720));
    makeLeadHero();

    director = cocos2d::CCDirector::sharedDirector();
    ShotScene* shot = new ShotScene();
    ASSERT_TRUE(shot->init());
    shot->autorelease();
    shot->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(40, 60, 80, 255), 1280, 720));
    Tessarine::CommonNode* layer = Tessarine::CommonNode::create();
    layer->setContentSize(CCSize(1280, 720));
    shot->addChild(layer);
    shot->setFuncLayer(layer);
    director->runWithScene(shot);
    // runWithScene takes effect in the director's next frame, so one frame of zero length makes
    // the scene current before icons are created in it.
    renderer.runFrames(1, 0.0f);

    std::vector<PetIconCtl*> icons;
    for (unsigned i = 1; i <= 5; ++i) {
        PetIconCtl* icon = mgr()->createNodeFromCommonCtlName<PetIconCtl>("shot_pet_icon", layer);
        ASSERT_NE(nullptr, icon);
        // Spaces the icons 120 apart along one row: x is 60, 180, 300, 420 and 540.
        icon->setPosition(CCPoint(60 + 120 * (i - 1), 560));
        stl::shared_ptr<Tessarine::QMPetUnit> pet = makePet(i, i, "");
        pet->level = 10 * i;
        icon->setBindUnit(pet);
        icons.push_back(icon);
    }
    // Indexes count from 0: the second icon gets the choose frame, the fourth the lock, and the
    // fifth leaves the row to serve as the popup's icon.
    icons[1]->setChoose(true);
    icons[3]->setLocked(true);
    icons[4]->setIconClassify(1);
    icons[4]->setPosition(CCPoint(900, 260));
    stl::shared_ptr<Tessarine::QMPetUnit> shown = icons[4]->getBindPet();
    // Set before setItem hands the pet to the popup, so the values are there when its contents are
    // filled in.
    shown->strengthGrowth = 1520;
    shown->intelligenceGrowth = 1310;
    shown->muscleGrowth = 1780;
    PetDescCtl* popup = PetIconCtl::getDescLayer(icons[4]);
    ASSERT_NE(nullptr, popup);
    // Two functions, so buttons 0 and 1 are the ones expected to be visible.
    std::vector<PetDescFuncClassify> funcs = {Tessarine::PetDescFunc_GobbleUp, Tessarine::PetDescFunc_Cancel};
    ASSERT_TRUE(popup->setItem(shown->petAttribute, shown, icons[4], funcs));

    // Textures load asynchronously, so frames run until none is pending, with a cap so that a
    // stuck load can't hang the test. The frames after the loop let the last arrivals be drawn
    // before the pixels are read.
    for (int i = 0; i < 200 && cocos2d::CCTextureCache::sharedTextureCache()->getAsyncPendingCount() > 0; ++i)
        renderer.runFrames(1, 0.0f);
    renderer.runFrames(3);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("PetWidgets", "icons_and_popup"));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->getButton(0)->isVisible() && popup->getButton(1)->isVisible());
    // The popup stands to the left of its icon: the icon's x of 900, less a gap of 10, less the
    // popup's own width.
    EXPECT_FLOAT_EQ(900.0f - 10.0f - popup->getContentSize().width, popup->getPositionX());
    renderer.stop();
    // The fixture's scene again, for its TearDown.
    cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
    // Fetched again after the renderer has stopped, instead of relying on the pointer taken
    // earlier.
    director = cocos2d::CCDirector::sharedDirector();
    director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
    scene = cocos2d::CCScene::create();
    director->runWithScene(scene);
    // The zero-length frame makes the new scene the running one before the fixture cleans up.
    frame(0.0f);
}

}  // namespace petwidgetsrender_test
