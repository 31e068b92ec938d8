// Missions as a player takes them: the real shell offscreen against the
// devserver, touches pushed into the window as mouse events. The tracker
// waits as a small tab, opens to its full list; a tap on an acceptable side
// mission walks the hero to the shopkeeper, whose dialog accepts it; the
// mission's cut-scene plays (NPC, hero and black steps, taps, a delayed
// step) and only its end sends the accept (84). The tracker's row then walks
// to the messenger, whose talk reaches the goal (84 with progress 1), and
// the row turns payable; handing it in plays the hand-in cut-scene, whose
// skip button sends 86. The mission screen gives up another mission (85)
// and its row goes; a right swipe folds the tracker. Last, a stage whose
// first scene has a cut-scene shows it before the start banner.
// Each step is saved under build/screenshots/MissionEndToEnd/.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "devserver/DevServer.h"
#include "map/ActionShape.h"
#include "platform/ShellRunSupport.h"
#include "subject/QMMissionSubject.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/MissionFunctionEffectors.h"
#include "ui/screens/mission/CMissionLayer.h"
#include "ui/screens/mission/CMissionTrackLayer.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace missionendtoend_test {

using Tessarine::CMissionLayer;
using Tessarine::CMissionTrackLayer;
using Tessarine::InteractiveLayer;
using Tessarine::MissionAnimateLayer;
using Tessarine::MissionListUnit;
using Tessarine::MissionTrackListUnit;
namespace NodeUtil = Tessarine::NodeUtil;

// The sample world: the shopkeeper gives and takes back the messenger's
// mission (4), the messenger is its goal, the stage gate (town.xml).
constexpr unsigned kShopkeeperUnit = 101;
constexpr unsigned kMessengerUnit = 102;
constexpr unsigned kGateUnit = 103;
constexpr unsigned kMessageMission = 4;
constexpr unsigned kIronMission = 3;

class MissionEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("mission_e2e")); }

    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("MissionEndToEnd", step); }

    // The sample world with no stage cleared yet, so that the first stage
    // plays its start cut-scene.
    std::string WorldWithNoStageCleared() {
        return SampleWorldWith("subjects.xml", "<BattleSchedule>[A-Za-z0-9+/]*E([A-Za-z0-9+/]*=*)</BattleSchedule>",
                               "<BattleSchedule>AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA$1"
                               "</BattleSchedule>");
    }

    CMissionTrackLayer* Tracker() { return Hud() ? Hud()->getMissionTrackLayer() : nullptr; }

    // The tracker opened to its full list on that tab.
    void OpenTracker(unsigned tab) {
        CMissionTrackLayer* tracker = Tracker();
        ASSERT_NE(nullptr, tracker);
        if (tracker->isMini()) {
            ASSERT_TRUE(RunUntil([&] { return Shown(tracker->getMiniCtl()); }));
            RunFrames(30);
            ASSERT_TRUE(Click(tracker->getMiniCtl()));
        }
        ASSERT_TRUE(RunUntil([&] { return !tracker->isMini() && Shown(tracker->getPanel()); }));
        // The panel slides in.
        RunFrames(40);
        if (tracker->getTabs()->getChoosedIndex() != tab) {
            ASSERT_TRUE(Click(tracker->getTabs()->getUnit(tab)));
        }
        ASSERT_TRUE(RunUntil([&] { return tracker->getTabs()->getChoosedIndex() == tab; }, 30));
        RunFrames(4);
    }

    // The tracker's row of a mission, or null.
    MissionTrackListUnit* TrackRow(unsigned mission) {
        std::vector<MissionTrackListUnit*> rows;
        FindAll(Tracker() ? Tracker()->getContainer() : nullptr, rows);
        for (MissionTrackListUnit* row : rows)
            if (row->getMissionAttId() == static_cast<int>(mission)) return row;
        return nullptr;
    }

    // The NPC dialog once the hero has walked up and it shows.
    InteractiveLayer* WaitForNpcDialog() {
        InteractiveLayer* dialog = nullptr;
        EXPECT_TRUE(RunUntil([&] {
            dialog = Hud()->getInteractiveLayer();
            return dialog && dialog->getParent() && Shown(dialog) && Topmost<InteractiveLayer>() == dialog;
        })) << Transcript();
        RunFrames(30);
        return dialog;
    }

    // The mission entry of the dialog, then the mission view's command.
    void TakeTheMissionCommand(InteractiveLayer* dialog, unsigned mission, const std::string& shot) {
        ASSERT_NE(nullptr, dialog);
        cocos2d::CCNode* command = OpenMissionView(dialog, mission);
        ASSERT_NE(nullptr, command) << "the dialog offers no view of mission " << mission;
        Shot(shot);
        ASSERT_TRUE(Click(command));
    }

    // The cut-scene on top of the UI stack once it shows its first step.
    MissionAnimateLayer* WaitForCutScene() {
        MissionAnimateLayer* player = nullptr;
        EXPECT_TRUE(RunUntil([&] {
            player = Topmost<MissionAnimateLayer>();
            return Shown(player) && player->getCurrentRecord();
        }, 120)) << Transcript();
        RunFrames(20);
        return player;
    }

    // Requests of that id whose transcript line ends with those fields.
    size_t SentWith(int id, const std::string& fields) const {
        const std::string all = Transcript();
        const std::string head = " c>s id=" + std::to_string(id) + " ";
        size_t n = 0;
        for (size_t at = all.find(head); at != std::string::npos; at = all.find(head, at + 1)) {
            const size_t end = all.find('\n', at);
            const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.size() >= fields.size() && line.compare(line.size() - fields.size(), fields.size(), fields) == 0)
                ++n;
        }
        return n;
    }

    // A tap in the middle of the view.
    bool Tap() {
        const cocos2d::CCSize view = cocos2d::CCDirector::sharedDirector()->getWinSize();
        return ClickAt(cocos2d::CCPoint(view.width / 2, view.height / 2));
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(MissionEndToEnd, AcceptReachHandInGiveUpAndTheStagesCutScene) {
    ASSERT_NO_FATAL_FAILURE(Launch(WorldWithNoStageCleared()));
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kGateUnit));
    hero = app->getLeadHero();
    ASSERT_TRUE(hero && hero->missionSubject);
    Tessarine::QMMissionSubject* missions = hero->missionSubject.get();
    ASSERT_TRUE(missions->LookforMission(kIronMission));

    // The tracker waits as its tab at the right edge; a tap opens the list.
    CMissionTrackLayer* tracker = Tracker();
    ASSERT_NE(nullptr, tracker);
    ASSERT_TRUE(RunUntil([&] { return Shown(tracker->getMiniCtl()); }));
    RunFrames(40);
    EXPECT_FALSE(Shown(tracker->getPanel()));
    Shot("01_tracker_mini");
    ASSERT_NO_FATAL_FAILURE(OpenTracker(0));
    EXPECT_TRUE(TrackRow(kIronMission)) << "the accepted mission";
    Shot("02_tracker_full");

    // The acceptable side mission: the hero walks to the shopkeeper.
    ASSERT_NO_FATAL_FAILURE(OpenTracker(1));
    Shot("03_tracker_acceptable");
    ASSERT_TRUE(Click(TrackRow(kMessageMission)));
    EXPECT_TRUE(RunUntil([&] { return tracker->isMini(); }, 60)) << "the tracker folds while the hero walks";
    InteractiveLayer* dialog = WaitForNpcDialog();
    Shot("04_shopkeeper");
    ASSERT_NO_FATAL_FAILURE(TakeTheMissionCommand(dialog, kMessageMission, "05_accept_view"));

    // The accept cut-scene: nothing is sent until it ends.
    MissionAnimateLayer* player = WaitForCutScene();
    ASSERT_NE(nullptr, player);
    EXPECT_EQ(0u, Sent(84)) << Transcript();
    EXPECT_FALSE(missions->LookforMission(kMessageMission));
    const size_t steps = player->getCurrentRecord()->talks.size();
    ASSERT_GE(steps, 3u);
    std::vector<std::string> heads;
    for (int shot = 0; Topmost<MissionAnimateLayer>() == player && shot < 20; ++shot) {
        const int step = player->getCurrentStep();
        heads.push_back(player->getCurrentRecord()->talks[static_cast<size_t>(step)].Head.c_str());
        Shot("06_accept_scene_" + std::to_string(step));
        if (player->isAutoNext()) {
            // A tap during a delayed step changes nothing; the delay moves on.
            ASSERT_TRUE(Tap());
            EXPECT_EQ(step, player->getCurrentStep());
            ASSERT_TRUE(RunUntil([&] { return player->getCurrentStep() != step || !Shown(player); }, 600));
        } else {
            ASSERT_TRUE(Tap());
            ASSERT_TRUE(RunUntil([&] { return player->getCurrentStep() != step || !Shown(player); }, 30));
        }
        RunFrames(10);
    }
    EXPECT_NE(heads.end(), std::find(heads.begin(), heads.end(), "hero"));
    EXPECT_NE(heads.end(), std::find(heads.begin(), heads.end(), "black"));
    ASSERT_TRUE(RunUntil([&] { return Got(84) >= 1 && missions->LookforMission(kMessageMission); })) << Transcript();
    EXPECT_EQ(1u, SentWith(84, "n1=101 n2=4")) << Transcript();
    RunFrames(20);
    Shot("07_accepted");

    // The accepted row walks to the messenger; the talk reaches the goal.
    ASSERT_NO_FATAL_FAILURE(OpenTracker(0));
    ASSERT_TRUE(TrackRow(kMessageMission));
    const stl::shared_ptr<Tessarine::QMMission> message = missions->LookforMission(kMessageMission);
    ASSERT_TRUE(message);
    EXPECT_FALSE(missions->IsPayable(message.get()));
    Shot("08_tracker_accepted");
    ASSERT_TRUE(Click(TrackRow(kMessageMission)));
    ASSERT_TRUE(RunUntil([&] { return missions->IsPayable(message.get()); })) << Transcript();
    EXPECT_EQ(1u, SentWith(82, "n1=102 n2=-1")) << Transcript();
    ASSERT_NO_FATAL_FAILURE(OpenTracker(0));
    Shot("09_goal_reached");

    // Handing in at the shopkeeper plays the hand-in cut-scene; its skip
    // button ends it and only then 86 goes.
    ASSERT_TRUE(Click(TrackRow(kMessageMission)));
    dialog = WaitForNpcDialog();
    ASSERT_NO_FATAL_FAILURE(TakeTheMissionCommand(dialog, kMessageMission, "10_hand_in_view"));
    player = WaitForCutScene();
    ASSERT_NE(nullptr, player);
    Shot("11_hand_in_scene");
    EXPECT_EQ(0u, Sent(86));
    ASSERT_TRUE(Click(FindItem(player, menu_selector(MissionAnimateLayer::btnIgnoreCallback))));
    ASSERT_TRUE(RunUntil([&] { return Got(86) >= 1 && missions->IsCompleted(kMessageMission); })) << Transcript();
    EXPECT_EQ(1u, SentWith(86, "n1=101 n2=4")) << Transcript();
    RunFrames(30);
    Shot("12_handed_in");
    while (Hud()->getUIStack().size() > 0 && Topmost<InteractiveLayer>()) {
        Hud()->closeTopmostUI();
        RunFrames(10);
    }

    // The mission screen from the tracker: give the iron mission up.
    ASSERT_NO_FATAL_FAILURE(OpenTracker(0));
    ASSERT_TRUE(Click(FindItem(tracker, menu_selector(CMissionTrackLayer::btnMissionLayerCallback))));
    CMissionLayer* screen = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(screen = Topmost<CMissionLayer>()); }, 60));
    RunFrames(30);
    std::vector<MissionListUnit*> rows;
    FindAll(screen, rows);
    MissionListUnit* iron = nullptr;
    for (MissionListUnit* row : rows)
        if (row->getMissionAttId() == kIronMission) iron = row;
    ASSERT_NE(nullptr, iron);
    ASSERT_TRUE(Click(iron));
    EXPECT_EQ(static_cast<int>(kIronMission), screen->getSelectedMissionId());
    RunFrames(10);
    Shot("13_mission_screen");
    ASSERT_TRUE(Click(FindItem(screen, menu_selector(CMissionLayer::btnGiveupCallback))));
    ASSERT_TRUE(RunUntil([&] { return Got(85) >= 1 && !missions->LookforMission(kIronMission); })) << Transcript();
    EXPECT_EQ(1u, SentWith(85, "n1=3")) << Transcript();
    RunFrames(10);
    rows.clear();
    FindAll(screen, rows);
    for (MissionListUnit* row : rows) EXPECT_NE(kIronMission, row->getMissionAttId());
    EXPECT_EQ(-1, screen->getSelectedMissionId());
    Shot("14_given_up");
    ASSERT_TRUE(Click(FindItem(screen, menu_selector(CMissionLayer::btnCloseCallback))));
    ASSERT_TRUE(RunUntil([&] { return !Shown(screen); }, 60));

    // A right swipe over the full list folds the tracker to its tab.
    ASSERT_NO_FATAL_FAILURE(OpenTracker(0));
    cocos2d::CCNode* panel = tracker->getPanel();
    const cocos2d::CCSize size = panel->getContentSize();
    const cocos2d::CCPoint from = panel->convertToWorldSpace(cocos2d::CCPoint(size.width * 0.2f, size.height * 0.5f));
    ASSERT_TRUE(DragAt(from, cocos2d::CCPoint(from.x + 200, from.y + 10)));
    EXPECT_TRUE(RunUntil([&] { return tracker->isMini() && Shown(tracker->getMiniCtl()); }, 120));
    RunFrames(40);
    Shot("15_swiped");

    // The stage gate: the first scene's cut-scene before the start banner.
    Tessarine::MainGameScene* town = Town();
    ASSERT_NE(nullptr, town);
    const stl::shared_ptr<Tessarine::QMPopulaceUnit> gate = town->getWorldScene()->m_Populaces[kGateUnit];
    ASSERT_TRUE(gate && gate->GetActionShape());
    const cocos2d::CCPoint feet = gate->GetActionShape()->get_Location();
    ASSERT_TRUE(ClickAt(OnScreen(*town, cocos2d::CCPoint(feet.x, feet.y + 40))));
    Tessarine::CBattleScene* battle = nullptr;
    MissionAnimateLayer* stageScene = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        battle = Battle();
        Tessarine::CBattleMainLayer* hud = battle ? battle->getMainLayer() : nullptr;
        std::vector<MissionAnimateLayer*> found;
        FindAll(hud, found);
        stageScene = found.empty() ? nullptr : found.front();
        return Shown(stageScene) && stageScene->getCurrentRecord();
    })) << Transcript();
    EXPECT_FALSE(battle->getBeginLayer()) << "the banner waits for the cut-scene";
    RunFrames(20);
    Shot("16_stage_scene");
    ASSERT_TRUE(Click(FindItem(stageScene, menu_selector(MissionAnimateLayer::btnIgnoreCallback))));
    EXPECT_TRUE(RunUntil([&] { return battle->getBeginLayer() != nullptr; }, 60));
    EXPECT_FALSE(Shown(stageScene));
    RunFrames(10);
    Shot("17_stage_banner");
}

}  // namespace missionendtoend_test
