// The battle banners and the fail dialog drawn offscreen from the sample
// bundle, one picture each, over a plain backdrop standing in for the field.

#include <gtest/gtest.h>

#include <string>

#include "base/shared_ptr.h"
#include "battle/BattleData.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"
#include "subject/QMTimePrisionSubject.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/battle/BattleBeginLayer.h"
#include "ui/screens/battle/BattleFailLayer.h"
#include "ui/screens/battle/CBattleTimePrisionLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace battlescreensrender_test {

using main_layer_test_support::MainLayerFixture;

class BattleScreensRender : public MainLayerFixture {
protected:
    bool offscreen() const override { return true; }

    template <class T>
    T* build(const char* path) {
        return Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(path, scene);
    }
    void shoot(const char* step) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2, 0.0f);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("BattleScreensRender", step));
    }
};

TEST_F(BattleScreensRender, BannersAndFailDialog) {
    scene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(60, 50, 40, 255), 1280, 720), -1);
    stl::shared_ptr<Tessarine::QMTimePrisionSubject> tower = stl::shared_ptr<Tessarine::QMTimePrisionSubject>::make();
    tower->extraBuffs[Tessarine::BDC_PhysicDamage] = 60;
    tower->extraBuffs[Tessarine::BDC_PhysicDefence] = 35;
    tower->extraBuffs[Tessarine::BDC_MaxLife] = 20;
    hero->timePrisionSubject = tower;

    Tessarine::CBattleTimePrisionLayer* prison =
        build<Tessarine::CBattleTimePrisionLayer>(Tessarine::CBattleTimePrisionLayer::kLayoutPath);
    ASSERT_NE(nullptr, prison);
    prison->SetFloor(12);
    Tessarine::BattleBeginLayer* begin = build<Tessarine::BattleBeginLayer>(Tessarine::BattleBeginLayer::kLayoutPath);
    ASSERT_NE(nullptr, begin);
    begin->doAction();
    renderer.runFrames(6, 0.05f);
    shoot("count_in_first_stage");
    renderer.runFrames(18, 0.05f);
    shoot("count_in_second_stage");

    begin->removeFromParentAndCleanup(true);
    prison->removeFromParentAndCleanup(true);
    Tessarine::BattleFailLayer* fail = build<Tessarine::BattleFailLayer>(Tessarine::BattleFailLayer::kLayoutPath);
    ASSERT_NE(nullptr, fail);
    fail->setVisible(true);
    renderer.runFrames(20, 1.0f / 30);
    shoot("fail_dialog");
    fail->removeFromParentAndCleanup(true);
}

}  // namespace battlescreensrender_test
