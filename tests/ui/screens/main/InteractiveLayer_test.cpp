// The NPC dialog: which entries it offers and in what order, the slot rules,
// the mission view, the entrance timing, the application's NPC dialog calls,
// its events, the router's getter and the layout's required buttons.

#include "ui/screens/main/InteractiveLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InteractiveTestSupport.h"
#include "app/AppDelegate.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "tables/CsvTables.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MissionFunctionEffectors.h"
#include "unit/QMPopulaceUnit.h"

namespace interactivelayer_test {

using interactive_test_support::InteractiveFixture;
using main_layer_test_support::mainLogged;
using Tessarine::InteractiveLayer;

// Drives the NPC dialog through the fixture's main game layer and reads back what its buttons
// show. Each test makes missions and an NPC record, then fills the dialog either directly with
// setNpcUnit or through the application's showNpcInteraction, which also deals with the UI stack
// and the entrance. The button tags are 9211, 9215, 9219 and 9223; a button's icon, kind and
// caption sit at its tag plus 1, 2 and 3. Time moves only when a test calls run or frame, so
// timing checks depend on the sum of the earlier steps.
class InteractiveLayerTest : public InteractiveFixture {};

// Five entries compete here: two hand-ins, one acceptable mission and two shops. The first three
// slots go to the missions, the fourth to the first shop, and the second shop finds no room.
TEST_F(InteractiveLayerTest, HandInsThenAcceptableThenFunctionsFillTheFourSlots) {
    addMission(1, 0, 1, "讨伐山贼");
    addMission(2, 0, 1, "寻找药草");
    addMission(3, 0, 1, "拜见掌门");
    // Holding with true sets the progress to 1, which meets the test goal and turns the entry into
    // a hand-in. Mission 3 is not held, so it stays acceptable.
    hold(1, true);
    hold(2, true);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc =
        makeNpc({3}, {1, 2}, {shop("杂货铺"), shop("铁匠铺")});

    // The two flags ask for the full list, not missions only, and for no forced close.
    app->showNpcInteraction(npc, false, false);
    // After the entrance.
    run(0.6f);

    ASSERT_NE(nullptr, dialog());
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_TRUE(onStack(dialog()));
    EXPECT_EQ(4u, dialog()->getCommandCount());
    // Each string is the kind label joined to the caption label, so the colon belongs to the
    // kind's text.
    EXPECT_EQ((std::vector<std::string>{"交任务：讨伐山贼", "交任务：寻找药草", "接任务：拜见掌门", "商  店：杂货铺"}),
              shownCommands());
    // The name appears in two labels, and both must follow the NPC's record.
    EXPECT_EQ("老村长", text(9204));
    EXPECT_EQ("老村长", text(9209));
    EXPECT_EQ("少侠，村外的山贼越来越猖狂了。", text(9205));
    EXPECT_TRUE(part(9208)->isVisible());
    // Each icon shows the picture the icon document names for its kind.
    const char* const pictures[] = {"icon_mission_accomplished.png", "icon_mission_accomplished.png",
                                    "icon_mission_acceptable.png", "icon_shop.png"};
    for (int i = 0; i < 4; ++i) {
        // For i = 2 the tag is 9212 + 8 = 9220, the icon of button 9219.
        cocos2d::CCSprite* icon = dynamic_cast<cocos2d::CCSprite*>(part(9212 + 4 * i));
        ASSERT_NE(nullptr, icon);
        ASSERT_NE(nullptr, icon->getTexture());
        // The texture cache returns the same object for a path it has already loaded, so comparing
        // pointers is enough to prove the picture.
        cocos2d::CCTexture2D* expected = cocos2d::CCTextureCache::sharedTextureCache()->addImage(
            (std::string("ui/image/interactive/") + pictures[i]).c_str());
        EXPECT_EQ(expected, icon->getTexture()) << i;
    }
}

// The sort keys show one at a time: class 0 goes before class 1, then level 3 before level 10,
// then id 4 before id 5. The NPC's list {7, 5, 4, 6} is in another order on purpose.
TEST_F(InteractiveLayerTest, MissionsOrderByClassifyThenLevelThenId) {
    // Acceptable: side mission 7 (level 1), main 5 and 4 (level 10), main 6 (level 3).
    addMission(7, 1, 1, "支线");
    addMission(5, 0, 10, "五");
    addMission(4, 0, 10, "四");
    addMission(6, 0, 3, "六");
    // In progress, listed after every acceptable one.
    addMission(9, 0, 1, "进行中");
    // Progress stays 0, so the goal is unmet and the mission counts as in progress, not ready to
    // hand in.
    hold(9, false);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({7, 5, 4, 6}, {9});

    InteractiveLayer::EffectorList entries;
    // The list is taken before the slots cut it, which is why all five missions can be checked
    // here.
    InteractiveLayer::getMissionEffector(npc, entries);
    std::vector<unsigned> ids;
    // The cast result is used at once, so the list must hold mission entries alone.
    for (const REF<Tessarine::PopulaceFunctionEffector>& entry : entries)
        ids.push_back(dynamic_cast<Tessarine::PopulaceFunction_Mission_Effector*>(entry.get())->m_missionId);
    EXPECT_EQ((std::vector<unsigned>{6, 4, 5, 7, 9}), ids);

    dialog()->setNpcUnit(npc);
    // Mission 9 is fifth in the list and gets no button.
    EXPECT_EQ((std::vector<std::string>{"接任务：六", "接任务：四", "接任务：五", "接任务：支线"}), shownCommands());
}

// The cut to four entries comes before the level check: of 一, 高级, 三 and 四 one fails, which leaves
// three buttons although 五 would pass.
TEST_F(InteractiveLayerTest, AFailingEntryFreesItsSlotAndAFifthIsNeverOffered) {
    // The second function needs level 99: the third and fourth move up, the
    // fifth stays out and the last slot stays hidden.
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc =
        makeNpc({}, {}, {shop("一"), shop("高级", 99), shop("三"), shop("四"), shop("五")});
    // The fixture's hero is level 30, below the 99 that the second shop asks for.
    dialog()->setNpcUnit(npc);
    EXPECT_EQ((std::vector<std::string>{"商  店：一", "商  店：三", "商  店：四"}), shownCommands());
    EXPECT_EQ(3u, dialog()->getCommandCount());
    // 9223 is the fourth slot. It must be hidden and also hold no entry, so a stale one cannot be
    // run.
    EXPECT_FALSE(part(9223)->isVisible());
    EXPECT_EQ(nullptr, dialog()->getCommandEffector(9223));
}

// Both cases start from a dialog that has an entry, so a count of 0 proves the old entries were
// cleared and not just never built.
TEST_F(InteractiveLayerTest, NoNpcOrNoHeroLeavesTheEntriesUnbuilt) {
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({}, {}, {shop("一")});
    dialog()->setNpcUnit(npc);
    ASSERT_EQ(1u, dialog()->getCommandCount());
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    // refreshNpcUnit rebuilds for the NPC that is already set, so the missing hero is the sole
    // difference.
    dialog()->refreshNpcUnit();
    EXPECT_EQ(0u, dialog()->getCommandCount());
    // The hero comes back first; otherwise the second zero could not be put down to the missing
    // NPC.
    app->setLeadHero(hero);
    dialog()->setNpcUnit(stl::shared_ptr<Tessarine::QMPopulaceUnit>());
    EXPECT_EQ(0u, dialog()->getCommandCount());
}

TEST_F(InteractiveLayerTest, ButtonsSlideInSixtyMillisecondsApartAndTheGuideFollows) {
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({}, {}, {shop("一"), shop("二"), shop("三")});
    InteractiveLayer* shown = dialog();
    std::vector<cocos2d::CCPoint> rest;
    // The resting places must be read before the dialog is shown, because the entrance moves the
    // buttons away from them.
    for (int i = 0; i < 4; ++i) rest.push_back(part(9211 + 4 * i)->getPosition());
    app->showNpcInteraction(npc, false, false);

    // Button i shows after 0.06 s * i, starting 200 points to the right.
    for (int i = 0; i < 3; ++i) {
        cocos2d::CCNode* button = part(9211 + 4 * i);
        EXPECT_FLOAT_EQ(rest[i].x + 200.0f, button->getPositionX()) << i;
    }
    // In cocos2d the first step of an interval action counts as no elapsed time. Spending it on an
    // empty frame lets the steps below measure from zero.
    frame(0.0f);
    // Row s is the state after step s, at 0.03, 0.09 and 0.15 s in total. The buttons are due at
    // 0, 0.06 and 0.12 s, so each step brings in one more.
    const bool expectedAt[][3] = {{true, false, false}, {true, true, false}, {true, true, true}};
    const float steps[] = {0.03f, 0.06f, 0.06f};
    for (int s = 0; s < 3; ++s) {
        frame(steps[s]);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(expectedAt[s][i], part(9211 + 4 * i)->isVisible()) << s << "," << i;
    }
    EXPECT_FALSE(part(9223)->isVisible());
    // The guide check waits 0.4 s after the last slide-in's slot (3 x 0.06 s).
    cocos2d::CCAction* guide = shown->getActionByTag(InteractiveLayer::kGuideActionTag);
    ASSERT_NE(nullptr, guide);
    // 0.4 + 3 x 0.06 = 0.58 s. The lookup by tag returns the base action type, which has no
    // duration, hence the cast.
    EXPECT_NEAR(0.58f, static_cast<cocos2d::CCFiniteTimeAction*>(guide)->getDuration(), 1e-4f);
    // With the 0.15 s already spent this reaches 0.65 s, past both the slides and the 0.58 s guide
    // action.
    run(0.5f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(rest[i].x, part(9211 + 4 * i)->getPositionX(), 0.01f) << i;
        EXPECT_NEAR(rest[i].y, part(9211 + 4 * i)->getPositionY(), 0.01f) << i;
    }
    EXPECT_EQ(nullptr, shown->getActionByTag(InteractiveLayer::kGuideActionTag));
}

TEST_F(InteractiveLayerTest, TheEntranceOffersGuideSteps6Then30Then44) {
    // Step 6 is missing: 30 shows, 44 is not asked.
    for (int id : {44, 30}) {
        Tessarine::LeadInfoAttribute step;
        step.id = id;
        step.value5 = 2;
        step.text4 = "点这里";
        Tessarine::theAtt.leadInfos.push_back(step);
    }
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({}, {}, {shop("一")});
    app->showNpcInteraction(npc, false, false);
    // One entry makes the wait 0.4 + 0.06 = 0.46 s. The check at 0.4 s falls before it and the one
    // at 0.5 s after it.
    run(0.4f);
    Tessarine::CLeadInfoLayer* guide = Tessarine::CLeadInfoLayer::Ref(nullptr, false);
    // No guide layer at all and a hidden one both count as not shown yet.
    EXPECT_TRUE(guide == nullptr || !guide->isVisible()) << "not before 0.46 s";
    run(0.1f);
    guide = Tessarine::CLeadInfoLayer::Ref(nullptr, false);
    ASSERT_NE(nullptr, guide);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(30u, guide->getShownStep());
    // The guide is reached through static calls and not through the fixture, so the test closes it
    // itself.
    Tessarine::CLeadInfoLayer::Close(nullptr);
}

// Slot 9211 is tapped twice with different meanings: first it opens the mission's view, then, with
// the view's single command in the same slot, it accepts.
TEST_F(InteractiveLayerTest, TappingAMissionEntryOpensItsViewWithOneCommand) {
    Tessarine::MissionAttribute* record = addMission(3, 0, 1, "拜见掌门");
    record->AcceptDesc = "去见掌门吧。";
    // Listed for hand-in too, so that it stays once accepted.
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({3}, {3}, {shop("杂货铺")});
    app->showNpcInteraction(npc, false, false);
    run(0.6f);
    // Drops the frames sent so far, so that the next take holds those of the tap alone.
    takeFrames();

    tap(9211);
    EXPECT_EQ("去见掌门吧。", text(9205));
    EXPECT_EQ((std::vector<std::string>{"接任务：接受任务"}), shownCommands());
    EXPECT_TRUE(dialog()->isVisible());
    // Opening the view sends the operation log and nothing else; the server hears of the mission
    // only on accepting.
    EXPECT_EQ((std::vector<interactive_test_support::Bytes>{OperateLog()}), takeFrames());

    // The command accepts: packet 84, the operation log, then the rebuilt list.
    tap(9211);
    EXPECT_EQ((std::vector<interactive_test_support::Bytes>{IntInt(84, kNpcId, 3), OperateLog()}), takeFrames());
    EXPECT_TRUE(hero->missionSubject->LookforMission(3));
    // The accepted mission has progress 0, so it is listed as in progress, under the same kind
    // text as an acceptable one.
    EXPECT_EQ((std::vector<std::string>{"接任务：拜见掌门", "商  店：杂货铺"}), shownCommands());
}

TEST_F(InteractiveLayerTest, ATapOnAnEmptySlotOnlyLogs) {
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({}, {}, {});
    dialog()->setNpcUnit(npc);
    // 9219 is the third slot, and the NPC has no entries to fill it.
    tap(9219);
    EXPECT_EQ((std::vector<interactive_test_support::Bytes>{OperateLog()}), takeFrames());
}

// Each row replaces one shop NPC with another and checks visibility, stack membership and entry
// count together, since the first two must always agree.
TEST_F(InteractiveLayerTest, ShowNpcInteractionBranches) {
    addMission(3, 0, 1, "拜见掌门");
    struct Case {
        const char* what;
        bool withNpc;
        bool npcHasMission;
        bool missionsOnly;
        bool closeIfEmpty;
        bool shownBefore;
        bool shownAfter;
        // 1 means a lone shop. 2 means mission 3 plus the new shop, which proves a rebuild, as the
        // earlier NPC had no mission.
        size_t commands;
    };
    const Case cases[] = {
        {"no NPC pops the dialog", false, true, false, false, true, false, 1},
        {"the full list becomes the centre dialog", true, false, false, false, false, true, 1},
        {"missions only, none left: a shown dialog closes", true, false, true, false, true, false, 1},
        {"missions only, none left, hidden: stays hidden", true, false, true, false, false, false, 1},
        {"missions only, none left, forced: closes", true, false, true, true, false, false, 1},
        {"missions only, hidden: rebuilt, not shown", true, true, true, false, false, false, 2},
        {"missions only, shown: rebuilt and kept", true, true, true, false, true, true, 2},
    };
    for (const Case& c : cases) {
        // Start from a dialog showing a one-shop NPC, or hidden.
        stl::shared_ptr<Tessarine::QMPopulaceUnit> before = makeNpc({}, {}, {shop("旧")});
        app->showNpcInteraction(before, false, false);
        // The dialog is shown first and then popped, so a hidden start still carries the entries
        // of the earlier NPC.
        if (!c.shownBefore) mainLayer->popTopmostUI(dialog(), false);
        ASSERT_EQ(c.shownBefore, dialog()->isVisible()) << c.what;

        stl::shared_ptr<Tessarine::QMPopulaceUnit> npc;
        if (c.withNpc) npc = makeNpc(c.npcHasMission ? std::vector<unsigned>{3} : std::vector<unsigned>{}, {}, {shop("新")});
        app->showNpcInteraction(npc, c.missionsOnly, c.closeIfEmpty);
        EXPECT_EQ(c.shownAfter, dialog()->isVisible()) << c.what;
        EXPECT_EQ(c.shownAfter, onStack(dialog())) << c.what;
        EXPECT_EQ(c.commands, dialog()->getCommandCount()) << c.what;
        // Takes the dialog off the stack so the next row does not inherit this one's result.
        mainLayer->popTopmostUI(dialog(), false);
    }
}

// Acceptable and in-progress missions read the same on the button, so the entry's class is what
// tells a rebuild from a stale list.
TEST_F(InteractiveLayerTest, MissionChangesRebuildOnlyAShownDialog) {
    addMission(3, 0, 1, "拜见掌门");
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({3}, {3});
    app->showNpcInteraction(npc, false, false);
    run(0.6f);
    ASSERT_EQ((std::vector<std::string>{"接任务：拜见掌门"}), shownCommands());

    // The change is made on the hero's missions directly, so the dialog can learn of it only
    // through its event.
    ASSERT_TRUE(hero->missionSubject->AcceptMission(3, false));
    EXPECT_EQ((std::vector<std::string>{"接任务：拜见掌门"}), shownCommands()) << "in progress";
    EXPECT_EQ(Tessarine::PopulaceEffector_MissionUnderway, dialog()->getCommandEffector(9211)->GetEffectorClassify());

    mainLayer->popTopmostUI(dialog(), false);
    // A rebuild would make mission 3 acceptable again. The entry that still says in progress shows
    // the hidden dialog ignored the event.
    hero->missionSubject->DeleteMission(3, false);
    EXPECT_EQ(Tessarine::PopulaceEffector_MissionUnderway, dialog()->getCommandEffector(9211)->GetEffectorClassify())
        << "hidden: not rebuilt";
}

TEST_F(InteractiveLayerTest, ALevelUpRebuildsTheEntries) {
    // The shop asks for level 31, one above the fixture's hero, so a single level decides whether
    // it appears.
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({}, {}, {shop("高级", 31)});
    app->showNpcInteraction(npc, false, false);
    ASSERT_EQ(0u, dialog()->getCommandCount());
    setLevel(31);
    hero->singleValueEvent(Tessarine::SVC_Level, 31, 1);
    EXPECT_EQ(0u, dialog()->getCommandCount()) << "only the event's last value 0 rebuilds";
    hero->singleValueEvent(Tessarine::SVC_Level, 31, 0);
    EXPECT_EQ(1u, dialog()->getCommandCount());
}

// The getter must return one and the same object before and after a close, because callers fetch
// the dialog again for each NPC.
TEST_F(InteractiveLayerTest, TheRouterKeepsOneHiddenDialog) {
    InteractiveLayer* first = mainLayer->getInteractiveLayer();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, mainLayer->getInteractiveLayer());
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(first->releaseOnClose);
    // Closing it from the stack keeps it for the next NPC.
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({}, {}, {shop("一")});
    app->showNpcInteraction(npc, false, false);
    // Closing goes through the handler that the layout's name is bound to, as a tap would.
    cocos2d::SEL_MenuHandler close = first->getMenuSelectorFunc("btnClose");
    ASSERT_NE(nullptr, close);
    (first->*close)(nullptr);
    frame(0.0f);
    EXPECT_FALSE(onStack(first));
    EXPECT_EQ(first, mainLayer->getInteractiveLayer());
    app->showNpcInteraction(npc, false, false);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(InteractiveLayerTest, IconNamesComeFromTheIconDocument) {
    ASSERT_NE(nullptr, dialog());
    EXPECT_EQ("ui/image/interactive/icon_default.png", std::string(InteractiveLayer::getIcon("Default").c_str()));
    EXPECT_EQ("ui/image/interactive/icon_shop.png", std::string(InteractiveLayer::getIcon("Shop").c_str()));
    // An unknown name gives an empty path and does not fall back to the Default icon.
    EXPECT_TRUE(InteractiveLayer::getIcon("NoSuchIcon").IsEmpty());
    EXPECT_TRUE(InteractiveLayer::getIcon("").IsEmpty());
}

TEST_F(InteractiveLayerTest, ALayoutWithoutACommandButtonFailsTheBuild) {
    const std::string bundleLayout = std::string(TESSARINE_BUNDLE_DIR) + "/" + InteractiveLayer::kLayoutPath;
    // The untouched layout is built from the same kind of path first, so the later failure can
    // come only from the edit.
    EXPECT_NE(nullptr, Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<InteractiveLayer>(
                           bundleLayout.c_str(), mainScene));
    // The button stays in the layout under tag 9299; what the build misses is the tag it looks up.
    const std::string edited = editedLayout(bundleLayout, {{"t=\"9219\"", "t=\"9299\""}}, "no_9219.xml");
    EXPECT_EQ(nullptr,
              Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<InteractiveLayer>(edited.c_str(), mainScene));
    // The log must name the missing tag, so a broken layout can be traced to its button.
    EXPECT_TRUE(mainLogged("9219"));
}

}  // namespace interactivelayer_test
