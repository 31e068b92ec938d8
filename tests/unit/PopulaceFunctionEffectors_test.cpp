// What the NPC functions let the hero do: the level, profession and mission
// requirements, and what each class sends or answers when it runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "subject/QMMissionSubject.h"
#include "tables/MissionAttribute.h"
#include "tables/PopulaceAttribute.h"
#include "unit/PopulaceTestSupport.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace populacefunctioneffectors_test {

using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::Str;
using capturing_app_support::ZigZag;
using Tessarine::PopulaceFunctionEffector;
using Tessarine::QMHeroUnit;
using Tessarine::QMMission;
using Tessarine::QMMissionSubject;
using Tessarine::QMPopulaceUnit;

// Checks who may use an NPC function and what using it does, on effectors created directly in the
// test. CheckInteraction answers 0 or -1 for a hero; OnInteraction returns 1 when the function ran
// and 0 when it did not, and the frames it sent are read back with TakeFrames. Make creates one
// concrete class and hands it out as the base, so one table can mix classes. The requirements are
// plain fields that a test sets on the effector before it calls either method.
template <class Kind>
REF<PopulaceFunctionEffector> Make() {
    REF<Kind> made;
    made.CreateInstance();
    return REF<PopulaceFunctionEffector>(made.get());
}

class PopulaceFunctionEffectors : public populace_test_support::PopulaceFixture {
protected:
    void SetUp() override {
        PopulaceFixture::SetUp();
        held.CreateInstance();
        held->ID = 301;
        done.CreateInstance();
        done->ID = 302;
    }

    // A mission subject holding mission 301 with mission 302 completed.
    void GiveMissions() {
        hero->missionSubject = stl::shared_ptr<QMMissionSubject>::make();
        hero->missionSubject->accepted.push_back(QMMission::make(held.get()));
        // Ten words of 32 bits cover IDs 0 to 319. For 302 the word is 302 / 32 = 9 and the bit is
        // 302 % 32 = 14. Mission 303 is the next bit and stays clear, which the refused case
        // relies on.
        hero->missionSubject->completed.assign(10, 0u);
        hero->missionSubject->completed[302 / 32] |= 1u << (302 % 32);
    }

    // Only the ID is filled in; it is what the expected frames carry.
    stl::shared_ptr<QMPopulaceUnit> Npc(unsigned id) {
        stl::shared_ptr<QMPopulaceUnit> npc = stl::shared_ptr<QMPopulaceUnit>::make();
        npc->unitId = id;
        return npc;
    }

    REF<Tessarine::MissionAttribute> held;
    REF<Tessarine::MissionAttribute> done;
};

TEST_F(PopulaceFunctionEffectors, CheckInteractionTestsLevelProfessionAndMission) {
    struct Case {
        const char* what;
        int rLevel;
        unsigned rProf;
        unsigned rMission;
        int heroLevel;
        int profession;
        bool missions;
        int expected;
    };
    // R_Prof is a bit mask indexed by profession: 0x6 is binary 110, so 1 and 2 pass while 0 and 3
    // fail. Profession 40 lies beyond the 32 bits and is refused even with every bit set. A mask
    // of 0 admits nobody, whereas an R_Mission of 0 asks for no mission. The hero's level has to
    // reach R_Level, so 20 meets 20 and 19 does not.
    const Case cases[] = {
        {"level 20 asked, hero 20", 20, 0xFFFFFFFFu, 0, 20, 1, true, 0},
        {"level 20 asked, hero 19", 20, 0xFFFFFFFFu, 0, 19, 1, true, -1},
        {"a negative hero level is below 0", 0, 0xFFFFFFFFu, 0, -1, 1, true, -1},
        {"mask 0x6 allows profession 1", 0, 0x6, 0, 20, 1, true, 0},
        {"mask 0x6 allows profession 2", 0, 0x6, 0, 20, 2, true, 0},
        {"mask 0x6 refuses profession 0", 0, 0x6, 0, 20, 0, true, -1},
        {"mask 0x6 refuses profession 3", 0, 0x6, 0, 20, 3, true, -1},
        {"profession 40 matches no mask", 0, 0xFFFFFFFFu, 0, 20, 40, true, -1},
        {"a function without R_Prof (mask 0)", 0, 0, 0, 20, 1, true, -1},
        {"mission held", 0, 0xFFFFFFFFu, 301, 20, 1, true, 0},
        {"mission completed", 0, 0xFFFFFFFFu, 302, 20, 1, true, 0},
        {"mission neither held nor completed", 0, 0xFFFFFFFFu, 303, 20, 1, true, -1},
        {"mission asked, no mission subject", 0, 0xFFFFFFFFu, 301, 20, 1, false, -1},
        {"no mission asked, no mission subject", 0, 0xFFFFFFFFu, 0, 20, 1, false, 0},
    };
    // One function serves all cases, because the loop overwrites its three requirements each time.
    REF<PopulaceFunctionEffector> function = Make<Tessarine::PopulaceFunction_Shop_Effector>();
    for (const Case& c : cases) {
        function->R_Level = c.rLevel;
        function->R_Prof = c.rProf;
        function->R_Mission = c.rMission;
        hero->attribute->Level = c.heroLevel;
        hero->profession = static_cast<Tessarine::ProfessionClassify>(c.profession);
        // Reset first, so that a case without missions does not see the subject given to the one
        // before.
        hero->missionSubject.reset();
        if (c.missions) GiveMissions();
        EXPECT_EQ(function->CheckInteraction(hero), c.expected) << c.what;
    }
    // The last case left requirements that this fixture's hero has just met, so the refusal comes
    // from the empty pointer alone.
    EXPECT_EQ(function->CheckInteraction(stl::shared_ptr<QMHeroUnit>()), -1) << "no hero";
}

TEST_F(PopulaceFunctionEffectors, OnInteractionActsOrSendsByClass) {
    struct Case {
        const char* what;
        REF<PopulaceFunctionEffector> function;
        bool allowed;  // whether the hero meets R_Level
        bool npc;
        int expected;
        std::vector<Bytes> sent;
    };
    // No arrival command is pending in this test, so the switch sends the NPC's ID with an empty
    // string.
    const Bytes switchFrame = Frame(119, Cat(ZigZag(77), Str("")));
    // Where a row is refused or lacks the NPC, the result is 0 and no frame, except for the last
    // three classes, which run with neither permission nor NPC. The activity classes still answer
    // 1 when their record is missing, and send nothing.
    const Case cases[] = {
        {"shop", Make<Tessarine::PopulaceFunction_Shop_Effector>(), true, true, 1, {}},
        {"shop refused", Make<Tessarine::PopulaceFunction_Shop_Effector>(), false, true, 0, {}},
        {"shop without NPC", Make<Tessarine::PopulaceFunction_Shop_Effector>(), true, false, 0, {}},
        {"treasure shop", Make<Tessarine::PopulaceFunction_TreasureShop_Effector>(), true, true, 1, {}},
        {"treasure shop refused", Make<Tessarine::PopulaceFunction_TreasureShop_Effector>(), false, true, 0, {}},
        {"activity without its record", Make<Tessarine::PopulaceFunction_BattleActivityLayer_Effector>(), true,
         true, 1, {}},
        {"activity refused", Make<Tessarine::PopulaceFunction_BattleActivityLayer_Effector>(), false, true, 0, {}},
        {"timed activity without its record", Make<Tessarine::PopulaceFunction_BattleActivityFixTimeLayer_Effector>(),
         true, true, 1, {}},
        {"timed activity without NPC", Make<Tessarine::PopulaceFunction_BattleActivityFixTimeLayer_Effector>(), true,
         false, 0, {}},
        {"scene switch", Make<Tessarine::PopulaceFunction_SwitchScene_Effector>(), true, true, 1, {switchFrame}},
        {"scene switch refused", Make<Tessarine::PopulaceFunction_SwitchScene_Effector>(), false, true, 0, {}},
        {"scene switch without NPC", Make<Tessarine::PopulaceFunction_SwitchScene_Effector>(), true, false, 0, {}},
        {"battle entry", Make<Tessarine::PopulaceFunction_GotoBattleScene_Effector>(), true, true, 1, {}},
        {"battle entry refused", Make<Tessarine::PopulaceFunction_GotoBattleScene_Effector>(), false, true, 0, {}},
        {"battle entry without NPC", Make<Tessarine::PopulaceFunction_GotoBattleScene_Effector>(), true, false, 0, {}},
        {"stage choice, even refused", Make<Tessarine::PopulaceFunction_BattleStage_Effector>(), false, false, 1, {}},
        {"redeem code, even refused", Make<Tessarine::PopulaceFunction_RedeemCode_Effector>(), false, false, 1, {}},
        {"world map, even refused", Make<Tessarine::PopulaceFunction_GlobalMap_Effector>(), false, false, 1, {}},
    };
    for (const Case& c : cases) {
        // The hero is level 20, so asking for 20 just admits it and asking for 21 refuses it.
        c.function->R_Level = c.allowed ? 20 : 21;
        const stl::shared_ptr<QMPopulaceUnit> npc = c.npc ? Npc(77) : stl::shared_ptr<QMPopulaceUnit>();
        EXPECT_EQ(c.function->OnInteraction(hero, npc), c.expected) << c.what;
        // Taking the frames in each round keeps one case's output from counting against the next.
        EXPECT_EQ(TakeFrames(), c.sent) << c.what;
    }
}

// The main scene's pending arrival command, handed out once.
class PendingCommandHooks : public Tessarine::AppSceneHooks {
public:
    // Copies the command and clears it in one call, so a second call gets an empty string.
    kdx_singlebyte::XString takePendingCommand(cocos2d::CCScene*) override {
        const kdx_singlebyte::XString taken = pending;
        pending = kdx_singlebyte::XString();
        return taken;
    }
    kdx_singlebyte::XString pending;
};

TEST_F(PopulaceFunctionEffectors, APortalCarriesThePendingCommandOnce) {
    PendingCommandHooks hooks;
    hooks.pending = "talk 4C000001-0000-0000-0000-000000000001 10,20,0,4";
    Tessarine::AppDelegate::setSceneHooks(&hooks);
    REF<PopulaceFunctionEffector> portal = Make<Tessarine::PopulaceFunction_SwitchScene_Effector>();
    portal->R_Level = 20;
    EXPECT_EQ(1, portal->OnInteraction(hero, Npc(77)));
    // The same portal again: the command went out with the first frame, and this one still has to
    // be sent, now with an empty string.
    EXPECT_EQ(1, portal->OnInteraction(hero, Npc(77)));
    // The hooks are a local object, so the application must stop pointing at them before the test
    // returns.
    Tessarine::AppDelegate::setSceneHooks(nullptr);
    const std::vector<Bytes> sent = {
        Frame(119, Cat(ZigZag(77), Str("talk 4C000001-0000-0000-0000-000000000001 10,20,0,4"))),
        Frame(119, Cat(ZigZag(77), Str(""))),
    };
    EXPECT_EQ(sent, TakeFrames());
}

TEST_F(PopulaceFunctionEffectors, TheBaseSendsTheNpcIdAndItsIndex) {
    // A class without behaviour of its own runs the base's.
    class Plain : public PopulaceFunctionEffector {
    public:
        REF<PopulaceFunctionEffector> Clone() const override { return REF<PopulaceFunctionEffector>(); }
    };
    REF<Plain> function;
    function.CreateInstance();
    struct Case {
        const char* what;
        int index;
        int level;
        bool npc;
        int expected;
        std::vector<Bytes> sent;
    };
    // The frame holds the NPC's ID and then the function's Index. Index 0 is sent like any other
    // value and not treated as missing. Level 21 is above the hero's, and without an NPC there is
    // no ID to send; both give 0 and no frame.
    const Case cases[] = {
        {"index 2", 2, 0, true, 1, {IntInt(82, 77, 2)}},
        {"a scene entry's function (index 0)", 0, 0, true, 1, {IntInt(82, 77, 0)}},
        {"refused", 2, 21, true, 0, {}},
        {"without NPC", 2, 0, false, 0, {}},
    };
    for (const Case& c : cases) {
        function->Index = c.index;
        function->R_Level = c.level;
        const stl::shared_ptr<QMPopulaceUnit> npc = c.npc ? Npc(77) : stl::shared_ptr<QMPopulaceUnit>();
        EXPECT_EQ(function->OnInteraction(hero, npc), c.expected) << c.what;
        EXPECT_EQ(TakeFrames(), c.sent) << c.what;
    }
}

}  // namespace populacefunctioneffectors_test
