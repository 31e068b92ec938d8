// Accepting and completing a mission plays UI image 7 or 8 for 1 s on the
// main scene's function overlay, through the application's scene hooks;
// without a main scene nothing is asked, and a refused mission plays nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/VIUnknown.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "subject/QMMissionSubject.h"
#include "support/GameTestSupport.h"
#include "support/MainLayerHooksTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/MissionAttribute.h"
#include "tables/MissionPurpose.h"
#include "tables/TableTestSupport.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMHeroUnit.h"

namespace missionoverlayeffect_test {

using main_layer_hooks_support::RecordingMainLayerHooks;
using Tessarine::AppDelegate;
using Tessarine::QMMission;
using Tessarine::QMMissionSubject;

// A goal that is always met.
class MetPurpose : public Tessarine::MissionPurpose {
public:
    // The serializer reports success without reading the node, so this goal can be handed to a
    // record directly, with no XML of its own.
    signed char SerializeXml(kdx_singlebyte::XmlNode&, signed char) override { return 1; }
    // Answering true whatever the mission and subject are leaves the goal out of the question, so
    // a refusal in these tests has to come from another rule, such as the level.
    bool IsPayable(QMMission*, const QMMissionSubject*) const override { return true; }
    kdx_singlebyte::XString GetDescription(QMMission*, QMMissionSubject*, bool) override {
        return kdx_singlebyte::XString();
    }
    void GetNavigateRefs(const Tessarine::NavigateNpcMap&, Tessarine::NavigateRefPopulace&) const override {}
};

class MissionOverlayEffect : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("subject_mission_overlay"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        // The director only makes a scene current while it draws a frame, so one turn of the main
        // loop follows to have a running scene before the mission work starts.
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        hero = subject_test_support::MakeHero(20);
        hero->profession = Tessarine::Profession_1;
        subject = stl::shared_ptr<QMMissionSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        // The subject is reachable in two ways, through the hero's subject list and through this
        // direct field, so both are filled with the same object.
        hero->missionSubject = subject;
        App()->setLeadHero(hero);
        // Mission 5 asks for level 1 and mission 6 for level 90, which gives one acceptable and
        // one refused mission. The swap is held by pointer so that TearDown can end it at a fixed
        // point.
        missions.reset(new table_test_support::StoreTableSwap<Tessarine::MissionAttribute>(
            Tessarine::theAtt.m_MissionAttribute,
            "<Table><item ID=\"5\" Guid=\"C2000005-0000-0000-0000-000000000001\" TaskClassify=\"0\" "
            "RequireMinLevel=\"1\"/><item ID=\"6\" Guid=\"C2000006-0000-0000-0000-000000000001\" "
            "TaskClassify=\"0\" RequireMinLevel=\"90\"/></Table>"));
        // The rows above name no goal, so each record is given its own MetPurpose after loading;
        // mission 5 can then be completed straight after it is accepted.
        for (const REF<Tessarine::MissionAttribute>& r : Tessarine::theAtt.m_MissionAttribute.records) {
            REF<MetPurpose> met;
            met.CreateInstance();
            r->purpose = met;
        }
        AppDelegate::setSceneHooks(&hooks);
    }
    void TearDown() override {
        // The hooks object is a member of the fixture, so the application must drop its pointer
        // before the fixture is destroyed.
        AppDelegate::setSceneHooks(nullptr);
        missions.reset();
        // TearDown also runs when SetUp stopped at a fatal failure, so the application may not
        // exist here.
        if (App()) App()->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        subject = stl::shared_ptr<QMMissionSubject>();
        hero = stl::shared_ptr<Tessarine::QMHeroUnit>();
        ReleaseApp();
        Stop();
        test_support::TakeToast();
    }

    // The expected call is built from the image table's own path for the number, so the test
    // follows the table and fixes only the number and the duration of 1.
    static std::string Effect(unsigned int image) {
        return "showEffect(" + std::string(Tessarine::UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(image).c_str()) +
               ",1)";
    }

    RecordingMainLayerHooks hooks;
    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
    stl::shared_ptr<QMMissionSubject> subject;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::MissionAttribute>> missions;
};

TEST_F(MissionOverlayEffect, AcceptAndCompletePlayTheirPictures) {
    ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
    // Whatever entering the scene recorded is thrown away, so the next Take holds only the
    // mission's call.
    hooks.Take();
    ASSERT_TRUE(subject->AcceptMission(5));
    EXPECT_EQ(hooks.Take(), Effect(7));
    ASSERT_TRUE(subject->CompleteMission(5));
    EXPECT_EQ(hooks.Take(), Effect(8));
    EXPECT_FALSE(subject->AcceptMission(6)) << "level too low";
    EXPECT_FALSE(subject->CompleteMission(6));
    // One Take after both refusals covers them together: mission 6 was not accepted, so it could
    // not be completed either.
    EXPECT_EQ(hooks.Take(), "");
}

// The hooks are installed but Enter is not called. Both mission calls still have to succeed, which
// shows that the picture is an extra and not a condition.
TEST_F(MissionOverlayEffect, WithoutAMainSceneNothingIsAsked) {
    ASSERT_TRUE(subject->AcceptMission(5));
    ASSERT_TRUE(subject->CompleteMission(5));
    EXPECT_EQ(hooks.Take(), "");
}

}  // namespace missionoverlayeffect_test
