/*
 * Builds friend list records, turns a list into comparable text and sets up a fixture around a
 * hero who owns the list. SetUp goes from application and scene to hero and list, then listens to
 * the list's event; frames and toasts left from this are dropped and the log capture starts last,
 * so a test sees just its own effects. Events gather in fired until TakeFired hands them out and
 * empties it. TearDown stops the log capture and lets go of hero and list before the application
 * ends.
 */
#pragma once
// Shared by the friend list and home reply tests: a lead hero "Me" with a
// friend list on a captured connection and a running scene; the list's events
// ("code:name"), toasts and log lines recorded.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "subject/QMSocietySubject.h"
#include "support/GameTestSupport.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace society_test_support {

using Tessarine::QMSocietySubject;
using Tessarine::SocietyAttribute;

// A record with the friend flag (or not) and a level.
inline SocietyAttribute Record(bool isFriend, uint16_t level = 10, uint8_t stealable = 0) {
    SocietyAttribute r;
    r.flags = isFriend ? SocietyAttribute::c_FriendFlag : 0;
    r.level = level;
    r.stealableFields = stealable;
    return r;
}

// "name:profession,flags,level,value,byte7,countShown,stealable" per entry, in list order.
inline std::vector<std::string> Dump(const QMSocietySubject& subject) {
    std::vector<std::string> out;
    for (const auto& entry : subject.GetEntries()) {
        const SocietyAttribute& r = entry.second;
        std::ostringstream line;
        // The casts matter for the one-byte fields: a stream would print a uint8_t as a character,
        // not as a number.
        line << entry.first.c_str() << ":" << unsigned(r.profession) << "," << unsigned(r.flags) << ","
             << r.level << "," << r.value << "," << unsigned(r.byte7) << "," << unsigned(r.countShown) << ","
             << unsigned(r.stealableFields);
        out.push_back(line.str());
    }
    return out;
}

class SocietyFixture : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("society"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        hero = subject_test_support::MakeHero(30, "Me");
        society = stl::shared_ptr<QMSocietySubject>::make();
        ASSERT_TRUE(society->Initialize(hero.get(), 1u << 21, nullptr));
        hero->societySubject = society;
        App()->setLeadHero(hero);
        society->event += QMSocietySubject::SocietyEventT::DelegateType(
            [this](QMSocietySubject* source, Tessarine::SocietyEvent code,
                   const kdx_singlebyte::XString& name) {
                // Checks that the list names itself as the source; the record keeps just the code
                // and the name.
                EXPECT_EQ(society.get(), source);
                fired.push_back(std::to_string(static_cast<int>(code)) + ":" + name.c_str());
            });
        TakeFrames();
        Tessarine::TipInfoLayer::purgeData();
        table_test_support::StartLogCapture();
    }
    void TearDown() override {
        table_test_support::StopLogCapture();
        if (App()) App()->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        // TearDown runs even when Start has failed, and then no hero was made. The list is
        // unhooked from the hero before both pointers are dropped.
        if (hero) hero->societySubject.reset();
        society.reset();
        hero.reset();
        Tessarine::TipInfoLayer::purgeData();
        ReleaseApp();
        Stop();
    }

    std::vector<std::string> TakeFired() {
        std::vector<std::string> out;
        out.swap(fired);
        return out;
    }
    static std::string TakeToast() { return test_support::TakeToast(); }
    // The seconds the newest toast stays (its display mode); 0 without one.
    static int ToastMode() {
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        // Adding 0.5 before the cast rounds to the nearest second, so a toast with 2.9 seconds
        // left still reads as 3.
        return tip ? static_cast<int>(tip->getRemainingTime() + 0.5f) : 0;
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
    stl::shared_ptr<QMSocietySubject> society;
    std::vector<std::string> fired;
};

}  // namespace society_test_support
