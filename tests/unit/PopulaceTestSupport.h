/*
 * Surrounds each NPC test with a live application, director and hero, and supplies an NPC function
 * whose runs can be checked afterwards. SetUp goes from the base fixture through application,
 * scene and hero to registering that hero as lead; TearDown lets go of them in roughly the
 * opposite order. Recording functions hold only a raw pointer to the test's log, so the log must
 * outlive every function and clone that can still run.
 */
#pragma once
// Shared by the NPC tests: an application capturing what it sends, with a
// lead hero (profession 1, level 20) standing in no scene, and an NPC
// function that records its calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/VIUnknown.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "support/GameTestSupport.h"
#include "tables/PopulaceAttribute.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace populace_test_support {

// A function that writes its tag to a log each time it runs.
class RecordingFunction : public Tessarine::PopulaceFunctionEffector {
public:
    RecordingFunction(std::vector<std::string>* runLog, const char* runTag) : log(runLog), tag(runTag) {}
    REF<Tessarine::PopulaceFunctionEffector> Clone() const override {
        REF<RecordingFunction> copy;
        // The copy takes over the log pointer as well as the tag, so a clone's runs land in the
        // same log as the original's.
        copy.CreateInstance(*this);
        return REF<Tessarine::PopulaceFunctionEffector>(copy.get());
    }
    int OnInteraction(stl::shared_ptr<Tessarine::QMHeroUnit>,
                      stl::shared_ptr<Tessarine::QMPopulaceUnit>) const override {
        log->push_back(tag);
        return 0;
    }

    std::vector<std::string>* log;
    std::string tag;
};

inline REF<Tessarine::PopulaceFunctionEffector> Recording(std::vector<std::string>* log, const char* tag) {
    REF<RecordingFunction> made;
    made.CreateInstance(log, tag);
    return REF<Tessarine::PopulaceFunctionEffector>(made.get());
}

class PopulaceFixture : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        // A failed Start ends SetUp here with hero still empty, which is why TearDown tests App()
        // before using it.
        ASSERT_NO_FATAL_FAILURE(Start("unit_populace"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        hero = PreparedHero();
        hero->attribute->Level = 20;
        hero->attribute->Name = "lead";
        App()->setLeadHero(hero);
        TakeFrames();
    }

    void TearDown() override {
        // Replaces the lead hero with an empty pointer while the application still exists, before
        // ReleaseApp.
        if (App()) App()->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        hero.reset();
        ReleaseApp();
        Stop();
        HeroFixture::TearDown();
    }

    static std::vector<unsigned char> IntInt(unsigned short id, int a, int b) {
        return test_support::IntIntPacketFrame(id, a, b);
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

}  // namespace populace_test_support
