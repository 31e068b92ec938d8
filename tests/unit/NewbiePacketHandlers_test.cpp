// The newbie activity's packets (330-334) through the application's receive
// entry: what the hero keeps, and which dialog steps the scene hooks are asked
// for, before and after the main scene exists.

#include "unit/NewbiePacketHandlers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "support/GameTestSupport.h"
#include "support/MainLayerHooksTestSupport.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace newbiepackethandlers_test {

using main_layer_hooks_support::RecordingMainLayerHooks;
using Tessarine::AppDelegate;
using Tessarine::QMHeroUnit;

// Drives packets 330 to 334 through the application's receive path and checks the lead hero's
// newbie fields, the recorded scene hook calls and the outgoing frames. The fixture registers the
// handlers, makes its hero the lead hero and installs recording hooks, while small builders make
// the heap packets that the tests send and later delete. Handlers, lead hero and hooks are
// application-wide state, so TearDown has to undo what SetUp put there; these ids are the handlers
// it clears.
const unsigned short c_HandlerIds[] = {330, 331, 332, 333, 334};

class NewbiePackets : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("unit_newbie_packets"));
        director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        Tessarine::RegisterNewbiePacketHandlers();
        hero = QMHeroUnit::make();
        App()->setLeadHero(hero);
        AppDelegate::setSceneHooks(&hooks);
    }
    // Also runs when SetUp stopped at a failed assertion, hence the check for an application that
    // may not exist. The hooks pointer is cleared while the hooks member is still alive, and both
    // references to the hero go before the application is released.
    void TearDown() override {
        for (unsigned short id : c_HandlerIds) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        AppDelegate::setSceneHooks(nullptr);
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero = stl::shared_ptr<QMHeroUnit>();
        ReleaseApp();
        Stop();
        HeroFixture::TearDown();
    }

    void Receive(Tessarine::NetPacket& packet) { CapturingApp::Receive(test_support::PacketFrame(packet)); }

    RecordingMainLayerHooks hooks;
    cocos2d::CCDirector* director = nullptr;
    stl::shared_ptr<QMHeroUnit> hero;
};

// The caller owns the result. Returning the base pointer lets packets of different classes share
// one table.
Tessarine::NetPacket* IntInt(unsigned short id, int a, int b) {
    Tessarine::NetPacket_IntInt* p = new Tessarine::NetPacket_IntInt(id);
    p->n1 = a;
    p->n2 = b;
    return p;
}
Tessarine::NetPacket* Int(unsigned short id, int a) {
    Tessarine::NetPacket_Int* p = new Tessarine::NetPacket_Int(id);
    p->n1 = a;
    return p;
}
Tessarine::NetPacket* Str(unsigned short id, const char* text) {
    Tessarine::NetPacket_String* p = new Tessarine::NetPacket_String(id);
    p->str1 = text;
    return p;
}
Tessarine::NetPacket* IntStr(unsigned short id, int a, const char* text) {
    Tessarine::NetPacket_IntString* p = new Tessarine::NetPacket_IntString(id);
    p->n1 = a;
    p->str1 = text;
    return p;
}

TEST_F(NewbiePackets, EachPacketStoresItsValueAndRefreshesItsDialogs) {
    struct Row {
        const char* name;
        Tessarine::NetPacket* packet;
        uint32_t charge;
        int32_t goods;
        uint32_t secs;
        const char* inMainScene;
    };
    // 330 splits its two numbers: 3 becomes the hero's charge, while 1888 is expected just in the
    // treasure bowl call. 333 and 334 leave all three hero fields at 0 and pass their text on; 334
    // puts the name before the number.
    const Row rows[] = {
        {"330 try result", IntInt(330, 3, 1888), 3, 0, 0,
         "setValueIconShow(1); changeTreasureBowlNumbers(1888)"},
        {"331 bought set", Int(331, 0x6), 0, 0x6, 0, "refreshNewbieShopGoods()"},
        {"332 seconds left", Int(332, 86400), 0, 0, 86400, "refreshNewbieShopTime(); refreshTreasureBowlTime()"},
        {"333 winners", Str(333, "甲,100;乙,200"), 0, 0, 0, "refreshTreasureBowlRecord(甲,100;乙,200)"},
        {"334 one winner", IntStr(334, 520, "丙"), 0, 0, 0, "insertTreasureBowlRecord(丙,520)"},
    };
    // First outside the main scene (the hero still keeps the values), then in it.
    for (bool inMain : {false, true}) {
        if (inMain) {
            ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
            director->mainLoop();
            // Entering the scene may send frames of its own; they are dropped so that the check
            // below sees just the answers to the packet.
            TakeFrames();
        }
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // Zeroed for each row, so a value left by an earlier packet cannot be mistaken for one
            // this packet stored.
            hero->newbieCharge = 0;
            hero->newbieGoods = 0;
            hero->newbieEndTime = 0;
            hooks.Take();
            Receive(*row.packet);
            EXPECT_EQ(row.charge, hero->newbieCharge);
            EXPECT_EQ(row.goods, hero->newbieGoods);
            EXPECT_EQ(row.secs, hero->newbieEndTime);
            EXPECT_EQ(inMain ? row.inMainScene : "", hooks.Take()) << (inMain ? "main scene" : "no main scene");
            EXPECT_TRUE(TakeFrames().empty()) << "nothing answers the server";
        }
    }
    // Deleted only here because both passes send the same packet objects.
    for (const Row& row : rows) delete row.packet;
}

TEST_F(NewbiePackets, WithoutALeadHeroNothingHappens) {
    ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
    director->mainLoop();
    // The main scene is up, so the missing lead hero is what has to keep the hooks silent. The
    // fixture still holds the old hero, whose fields are read at the end.
    App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    hooks.Take();
    Tessarine::NetPacket* packets[] = {IntInt(330, 1, 2), Int(331, 1), Int(332, 5), Str(333, "a,1"),
                                       IntStr(334, 1, "a")};
    for (Tessarine::NetPacket* packet : packets) {
        Receive(*packet);
        EXPECT_EQ("", hooks.Take()) << packet->id;
        delete packet;
    }
    EXPECT_EQ(0u, hero->newbieCharge);
    EXPECT_EQ(0, hero->newbieGoods);
    EXPECT_EQ(0u, hero->newbieEndTime);
}

}  // namespace newbiepackethandlers_test
