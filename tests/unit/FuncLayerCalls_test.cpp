// The award-items packet (79) reaches the main scene's function overlay
// through the application's scene hooks: kind 2 whenever the main scene
// exists, the battle kinds only while the main scene is the running one; the
// lottery and chest kinds never, and nothing without a main scene.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "net/packets/WalletPackets.h"
#include "support/GameTestSupport.h"
#include "support/MainLayerHooksTestSupport.h"
#include "unit/HeroPacketHandlers.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace funclayercalls_unit_test {

using main_layer_hooks_support::RecordingMainLayerHooks;
using Tessarine::AppDelegate;

class FuncLayerCalls : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("unit_func_layer_calls"));
        director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        hero = Tessarine::QMHeroUnit::make();
        App()->setLeadHero(hero);
        AppDelegate::setSceneHooks(&hooks);
    }
    void TearDown() override {
        AppDelegate::setSceneHooks(nullptr);
        if (App()) App()->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        hero = stl::shared_ptr<Tessarine::QMHeroUnit>();
        ReleaseApp();
        Stop();
        test_support::TakeToast();
        HeroFixture::TearDown();
    }

    std::string Award(int kind) {
        Tessarine::NetPacket_AwardItemsShowTip packet(79);
        packet.showWhere = kind;
        packet.items.resize(2);
        packet.items[0].itemId = 9601;
        packet.items[0].count = 3;
        packet.items[1].itemId = 12;
        packet.items[1].count = 1;
        Tessarine::ProcessPacket_AwardItemsShowTip(nullptr, packet);
        return hooks.Take();
    }

    RecordingMainLayerHooks hooks;
    cocos2d::CCDirector* director = nullptr;
    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(FuncLayerCalls, AwardItemsGoToTheMainScenesOverlayByKind) {
    for (int kind : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(Award(kind), "") << "no main scene, kind " << kind;

    ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
    director->mainLoop();
    ASSERT_EQ(director->getRunningScene(), App()->getMainScene());
    hooks.Take();
    struct Case {
        int kind;
        const char* asked;
    } running[] = {
        {2, "awardItem(9601x3 12x1)"}, {0, "awardItem(9601x3 12x1)"}, {3, "awardItem(9601x3 12x1)"},
        {-1, "awardItem(9601x3 12x1)"}, {1, ""}, {4, ""}, {5, ""},
    };
    for (const Case& c : running) EXPECT_EQ(Award(c.kind), c.asked) << c.kind;

    // With another scene over the kept main scene (a battle), only kind 2 goes there.
    director->pushScene(cocos2d::CCScene::create());
    director->mainLoop();
    ASSERT_NE(director->getRunningScene(), App()->getMainScene());
    EXPECT_EQ(Award(2), "awardItem(9601x3 12x1)");
    EXPECT_EQ(Award(0), "");
}

}  // namespace funclayercalls_unit_test
