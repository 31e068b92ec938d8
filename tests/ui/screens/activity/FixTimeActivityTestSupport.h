/*
 * Builds the running main layer a stamina screen test needs, then gives the test short calls to
 * drive the screen and read it. SetUp shares one subject between the hero and the fixture, so
 * period() changes the very object the hero refers to. open() stores the screen it gets from the
 * main layer, and enabled(), lit() and dark() read that stored pointer, so they belong after
 * open().
 */
#pragma once
// Shared by the fixed-time stamina screen tests: the application's own main
// game layer with a lead hero holding the fixed-time subject, the claim sound
// configured, and the reward-flag packets registered.

#include <gtest/gtest.h>

#include <string>

#include "cocos2d/CCMenuItem.h"
#include "net/NetDispatch.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "ui/screens/activity/FixTimeActivityLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/TopListPacketHandlers.h"

namespace fixtime_test_support {

class FixTimeFixture : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    typedef Tessarine::CFixTimeActivityLayer Screen;

    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // A fatal assertion in the base leaves the base's SetUp but not this one, so it has to be
        // asked for here.
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        app->getConfig().AddAttribEx("Sound/LevUp") = "sound/levup.wav";
        Tessarine::RegisterTopListPacketHandlers();
        fixTime = stl::shared_ptr<Tessarine::QMFixTimeActivitySubject>::make();
        ASSERT_TRUE(hero->AddSubject(fixTime));
        hero->fixTimeSubject = fixTime;
        // Drops the frames of the set-up, so a test's first takeFrames() holds its own traffic.
        takeFrames();
    }
    void TearDown() override {
        // The handlers sit in NetDispatch, not in the fixture, and would outlive it. Null is
        // written whatever was there before.
        for (unsigned short id : {148, 130, 132, 133, 204, 205, 206, 207, 208, 209, 210, 211, 212, 157, 388, 323, 324})
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        screen = nullptr;
        // TearDown also runs after a failed SetUp, when there may be no hero.
        if (hero) hero->fixTimeSubject.reset();
        fixTime.reset();
        OwnMainLayerFixture::TearDown();
    }

    // The period the server opened (or closed) and the periods taken today.
    void period(int open, int current, int taken) {
        fixTime->StartFixTimeActivity(open, current);
        fixTime->SetRewardFlg(taken);
    }
    // The screen as the activeness dialog's go-to opens it.
    Screen* open() {
        mainLayer->openFixTimeActivity();
        screen = mainLayer->getFixTimeActivityLayer();
        frame(0.0f);
        return screen;
    }
    bool enabled(int tag) const {
        cocos2d::CCMenuItem* item =
            dynamic_cast<cocos2d::CCMenuItem*>(Tessarine::NodeUtil::getDeepChildByTag(screen, tag));
        // False also means that the node is absent or is no menu item.
        return item && item->isEnabled();
    }
    // Not the opposite of dark(): a flame shown without kLitTag is neither.
    bool lit() const { return shown(screen, Screen::kFlameTag) && shown(screen, Screen::kLitTag); }
    bool dark() const {
        return !shown(screen, Screen::kFlameTag) && !shown(screen, Screen::kLitTag) && shown(screen, Screen::kDarkTag);
    }
    std::string lastToast() {
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        if (!tip || !tip->getParent()) return "";
        for (int i = 0; i < Tessarine::TipInfoLayer::kLineCount; ++i) {
            cocos2d::CCLabelTTF* line = tip->getLine(i);
            if (line && line->isVisible() && line->getString() && *line->getString()) return line->getString();
        }
        return "";
    }

    stl::shared_ptr<Tessarine::QMFixTimeActivitySubject> fixTime;
    Screen* screen = nullptr;
};

}  // namespace fixtime_test_support
