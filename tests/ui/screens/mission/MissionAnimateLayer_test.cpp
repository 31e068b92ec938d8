// The cut-scene player on the application's own main game layer, built from
// the sample bundle by the router, playing scripts of the test's own over
// the bundle's town scene: steps and their end, actors made, reused, faced,
// commanded and removed, the talk panel of each kind of speaker, the black
// step, the timed steps and taps, the step language's bad commands, the
// tutorial's end, the skip, the famous-person display, and pictures of an
// NPC step, a hero step and a black step.

#include "ui/screens/mission/MissionAnimateLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCActionManager.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "map/ActionShape.h"
#include "map/SceneHosts.h"
#include "map/SceneWithRole.h"
#include "tables/AttributeContent.h"
#include "tables/MissionAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace missionanimate_test {

using main_layer_test_support::OwnMainLayerFixture;
using main_layer_test_support::PresetMainSceneHooks;
using Tessarine::MissionAnimateLayer;

const char* const kScript = "A1000099-0000-0000-0000-000000000099";
const char* const kOther = "A1000098-0000-0000-0000-000000000098";
const char* const kUnknown = "A10000FF-0000-0000-0000-0000000000FF";

// The role creation scene the tutorial's end asks for, counted.
class CountingHooks : public PresetMainSceneHooks {
public:
    cocos2d::CCScene* createRoleCreationScene() override {
        ++roleCreations;
        return cocos2d::CCScene::create();
    }
    int roleCreations = 0;
};

// One script of these talks over the town, and a second one with one talk.
std::string Table(const std::string& talks) {
    return std::string("<Table>") + "<item Id=\"1\" Guid=\"" + kScript + "\" Scene=\"scene/town1\">" + talks +
           "</item><item Id=\"2\" Guid=\"" + kOther +
           "\" Scene=\"scene/town1\"><talk Words=\"另一段\" Head=\"hero\"/></item></Table>";
}

// An NPC and the hero on stage, the NPC speaking.
const char* const kOpening =
    "<talk Words=\"打八折%%！\" Head=\"icon/head/zahuoshang.png\" Name=\"老板%%\">"
    "<role Id=\"1\" File=\"act/npc1.act\" Show=\"1\" Flip=\"1\" Location=\"400.7,300.9\"/>"
    "<role Id=\"2\" File=\"hero\" Show=\"1\" Flip=\"0\" Location=\"800,300\"/>"
    "</talk>";

class MissionAnimateTest : public OwnMainLayerFixture<CountingHooks> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        hero->attribute->Action = "act/hero1.act";
        hero->attribute->HeadIcon = "icon/head/lisha.png";
        hero->attribute->ShowName = "少侠";
        load(std::string(kOpening) +
             "<talk Words=\"好的\" Head=\"hero\"><role Id=\"2\" File=\"hero\" Show=\"1\" Flip=\"1\"/></talk>"
             "<talk Words=\"夜深了\" Head=\"black\"/>"
             "<talk Words=\"天亮了\" Head=\"icon/head/zahuoshang.png\" Name=\"老板\"/>");
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        player = mainLayer->getMissionAnimateLayer();
        ASSERT_NE(nullptr, player);
        player->closeCallback = [this] { ++closes; };
    }

    void TearDown() override {
        OwnMainLayerFixture::TearDown();
        scripts.reset();
    }

    void load(const std::string& talks) {
        scripts.reset();
        scripts.reset(new table_test_support::StoreTableSwap<Tessarine::MissionAnimateAttribute>(
            Tessarine::theAtt.m_MissionAnimateAttribute, Table(talks)));
    }
    // As the main game layer plays a mission's cut-scene.
    void play(const char* guid = kScript) { mainLayer->PlayMissionAnimate(_String2Guid(guid)); }
    void tap() { player->rnOnNativeTouchEvent(cocos2d::CCPoint(640, 400), 1, nullptr); }

    cocos2d::CCNode* part(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(player, tag); }
    bool shown(int tag) { return part(tag) && part(tag)->isVisible(); }
    std::string text(int tag) {
        cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(part(tag));
        return label && label->getString() ? label->getString() : "<none>";
    }
    Tessarine::SceneWithRole* stage() {
        return player->getSceneLayer() ? player->getSceneLayer()->GetScene() : nullptr;
    }
    stl::shared_ptr<Tessarine::QMPopulaceUnit> actor(unsigned id) {
        Tessarine::SceneWithRole* scene = stage();
        if (!scene || !scene->m_Populaces.count(id)) return stl::shared_ptr<Tessarine::QMPopulaceUnit>();
        return scene->m_Populaces[id];
    }
    Tessarine::ActionShape* shape(unsigned id) {
        stl::shared_ptr<Tessarine::QMPopulaceUnit> unit = actor(id);
        return unit ? unit->GetActionShape() : nullptr;
    }
    bool onStack() {
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == player) return true;
        return false;
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::MissionAnimateAttribute>> scripts;
    MissionAnimateLayer* player = nullptr;
    int closes = 0;
};

TEST_F(MissionAnimateTest, LoadsTheScriptAndItsSceneWithoutTheSceneUnits) {
    EXPECT_FALSE(player->SetId(_String2Guid(kUnknown), true));
    EXPECT_EQ(nullptr, player->getCurrentRecord());
    ASSERT_NE(nullptr, player->getSceneLayer()) << "made on first use";
    EXPECT_EQ(player, player->getSceneLayer()->getParent());
    EXPECT_EQ(-1, player->getSceneLayer()->getZOrder());
    EXPECT_EQ(0u, player->getSceneLayer()->getTouchFlags());

    ASSERT_TRUE(player->SetId(_String2Guid(kScript), false));
    ASSERT_NE(nullptr, player->getCurrentRecord());
    EXPECT_EQ(4u, player->getCurrentRecord()->talks.size());
    ASSERT_NE(nullptr, stage());
    EXPECT_TRUE(stage()->m_Units.empty()) << "the town's own NPCs are taken away";
    EXPECT_FALSE(shown(100)) << "not played yet";

    // The caller plays it after adjusting the record.
    player->getCurrentRecord()->talks[0].Words = "改过的话";
    player->PlayStep(0);
    EXPECT_EQ("改过的话", text(2));
    EXPECT_EQ(2u, stage()->m_Populaces.size());
}

TEST_F(MissionAnimateTest, ActorsAreMadeFromTheRolesAndReusedById) {
    play();
    EXPECT_EQ(0, player->getCurrentStep());
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = actor(1);
    ASSERT_TRUE(npc);
    ASSERT_NE(nullptr, npc->GetActionShape());
    EXPECT_EQ(1u, npc->GetPopulaceAttribute() ? npc->GetPopulaceAttribute()->ID : 0u);
    EXPECT_EQ("act/npc1.act", table_test_support::Text(npc->GetActionShape()->get_SpriteFile()));
    EXPECT_EQ(400.0f, npc->GetActionShape()->get_Location().x) << "truncated";
    EXPECT_EQ(300.0f, npc->GetActionShape()->get_Location().y);
    EXPECT_TRUE(npc->GetActionShape()->IsFlip());
    ASSERT_NE(nullptr, shape(2));
    EXPECT_EQ("act/hero1.act", table_test_support::Text(shape(2)->get_SpriteFile()))
        << "the hero's own sprite";
    EXPECT_FALSE(shape(2)->IsFlip());

    // The next step names the hero again: the same unit, turned round, where it stood.
    stl::shared_ptr<Tessarine::QMPopulaceUnit> heroActor = actor(2);
    tap();
    EXPECT_EQ(1, player->getCurrentStep());
    EXPECT_EQ(heroActor.get(), actor(2).get());
    EXPECT_TRUE(shape(2)->IsFlip());
    EXPECT_EQ(800.0f, shape(2)->get_Location().x);
    EXPECT_EQ(npc.get(), actor(1).get()) << "not named, still there";
}

TEST_F(MissionAnimateTest, ShowZeroRemovesTheActorAndChangesNothingForAnUnknownId) {
    load(std::string(kOpening) +
         "<talk Words=\"走了\" Head=\"hero\"><role Id=\"7\" Show=\"0\"/></talk>"
         "<talk Words=\"他走了\" Head=\"hero\"><role Id=\"1\" Show=\"0\"/></talk>");
    play();
    ASSERT_EQ(2u, stage()->m_Units.size());
    tap();
    EXPECT_EQ(2u, stage()->m_Units.size());
    EXPECT_TRUE(actor(1) && actor(2));
    tap();
    EXPECT_EQ(1u, stage()->m_Units.size());
    EXPECT_FALSE(actor(1));
    EXPECT_TRUE(actor(2));
}

TEST_F(MissionAnimateTest, TheTalkPanelOfEachSpeaker) {
    play();
    // An NPC: the left side with its name, the words in label 2.
    EXPECT_TRUE(shown(100));
    for (int tag : {200, 201, 202}) EXPECT_TRUE(shown(tag)) << tag;
    for (int tag : {300, 301, 302}) EXPECT_FALSE(shown(tag)) << tag;
    EXPECT_TRUE(shown(2));
    EXPECT_FALSE(shown(1));
    EXPECT_EQ("打八折%！", text(2));
    EXPECT_EQ("老板%", text(202));
    ASSERT_TRUE(deliverPictures());
    EXPECT_NE(nullptr, Tessarine::NodeUtil::getBgImg(part(200), -3)) << "the portrait";

    // The hero: the right side with the hero's shown name and portrait, at once.
    tap();
    for (int tag : {200, 201, 202}) EXPECT_FALSE(shown(tag)) << tag;
    for (int tag : {300, 301, 302}) EXPECT_TRUE(shown(tag)) << tag;
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(2));
    EXPECT_EQ("好的", text(1));
    EXPECT_EQ("少侠", text(302));
    EXPECT_NE(nullptr, Tessarine::NodeUtil::getBgImg(part(300), -3));
    EXPECT_EQ(part(1), player->getChildByTag(1)) << "the hero's words are a direct child";
}

TEST_F(MissionAnimateTest, WordsAndNamesShowAsTheyStand) {
    struct Case {
        const char* words;
        const char* shownAs;
    };
    const Case cases[] = {
        {"100%%", "100%"}, {"%d%s%n", "%d%s%n"}, {"%%%", "%%"}, {"50%", "50%"}, {"无格式", "无格式"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        load(std::string("<talk Words=\"") + c.words + "\" Head=\"icon/head/zahuoshang.png\" Name=\"" +
             c.words + "\"/><talk Words=\"" + c.words + "\" Head=\"black\"/>");
        play();
        EXPECT_EQ(c.shownAs, text(2));
        EXPECT_EQ(c.shownAs, text(202));
        tap();
        ASSERT_NE(nullptr, player->getBlackLayer());
        cocos2d::CCLabelProtocol* line =
            dynamic_cast<cocos2d::CCLabelProtocol*>(player->getBlackLayer()->getChildren()->objectAtIndex(0));
        ASSERT_NE(nullptr, line);
        EXPECT_EQ(std::string(c.shownAs), line->getString());
        player->close();
    }
}

TEST_F(MissionAnimateTest, EmptyWordsHideThePanelButStillRunTheActors) {
    for (const char* head : {"hero", "icon/head/zahuoshang.png"}) {
        SCOPED_TRACE(head);
        load(std::string(kOpening) + "<talk Words=\"\" Head=\"" + head +
             "\"><role Id=\"1\" Show=\"1\" Param=\"act,跑\"/></talk>");
        play();
        ASSERT_TRUE(shown(2));
        ASSERT_EQ("打八折%！", text(2));
        tap();
        for (int tag : {1, 100, 200, 201, 202, 300, 301, 302}) EXPECT_FALSE(shown(tag)) << tag;
        EXPECT_TRUE(shown(2)) << "label 2 is left as it was";
        EXPECT_EQ("打八折%！", text(2));
        ASSERT_NE(nullptr, shape(1));
        EXPECT_EQ("跑", table_test_support::Text(shape(1)->get_ActName()));
        player->close();
    }
}

TEST_F(MissionAnimateTest, TheBlackLayerLastsOneStep) {
    play();
    tap();
    EXPECT_EQ(nullptr, player->getBlackLayer());
    tap();
    cocos2d::CCLayerColor* black = player->getBlackLayer();
    ASSERT_NE(nullptr, black);
    EXPECT_EQ(player, black->getParent());
    EXPECT_EQ(100, black->getZOrder());
    EXPECT_EQ(255, black->getOpacity());
    EXPECT_EQ(0, black->getColor().r + black->getColor().g + black->getColor().b);
    EXPECT_EQ(1280.0f, black->getContentSize().width);
    EXPECT_EQ(720.0f, black->getContentSize().height);
    ASSERT_EQ(1u, black->getChildrenCount());
    cocos2d::CCLabelProtocol* line =
        dynamic_cast<cocos2d::CCLabelProtocol*>(black->getChildren()->objectAtIndex(0));
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(std::string("夜深了"), line->getString());

    tap();
    EXPECT_EQ(nullptr, player->getBlackLayer());
    EXPECT_EQ(nullptr, black->getParent() == player ? black : nullptr);
    int blackLayers = 0;
    for (unsigned i = 0; i < player->getChildrenCount(); ++i) {
        cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(player->getChildren()->objectAtIndex(i));
        if (dynamic_cast<cocos2d::CCLayerColor*>(child) && child->getZOrder() == 100) ++blackLayers;
    }
    EXPECT_EQ(0, blackLayers);
    EXPECT_EQ("天亮了", text(2));
}

TEST_F(MissionAnimateTest, ATimedStepIgnoresTapsAndMovesOnWhenItsDelayHasPassed) {
    load("<talk Words=\"等一等\" Head=\"hero\" Delay=\"500\"/><talk Words=\"好了\" Head=\"hero\"/>");
    play();
    EXPECT_TRUE(player->isAutoNext());
    tap();
    EXPECT_EQ(0, player->getCurrentStep()) << "a tap during the delay does nothing";
    run(0.4f);
    EXPECT_EQ(0, player->getCurrentStep());
    run(0.2f);
    EXPECT_EQ(1, player->getCurrentStep());
    EXPECT_FALSE(player->isAutoNext());
    EXPECT_EQ("好了", text(1));
    tap();
    EXPECT_EQ(1, closes) << "passing the last step ends the scene";
}

TEST_F(MissionAnimateTest, TheTouchResultIsTheEventTheLayerTakes) {
    play();
    const unsigned flags = player->getTouchFlags();
    for (unsigned event : {1u, 4u, 0x200u, 0x100000u}) {
        SCOPED_TRACE(event);
        EXPECT_EQ(event & flags, player->rnOnNativeTouchEvent(cocos2d::CCPoint(1, 1), event, nullptr));
    }
    EXPECT_EQ(1, player->getCurrentStep()) << "only the click moved on";
}

TEST_F(MissionAnimateTest, StepsOutsideTheScriptDoNothing) {
    player->PlayStep(0);
    EXPECT_EQ(0, closes) << "nothing loaded";
    play();
    for (int step : {-1, 5, 1000}) {
        player->PlayStep(step);
        EXPECT_EQ(0, player->getCurrentStep()) << step;
    }
    player->PlayStep(4);
    EXPECT_EQ(1, closes) << "the number of talks ends it";
}

TEST_F(MissionAnimateTest, AScriptWithoutTalksEndsAtOnce) {
    load("");
    play();
    EXPECT_EQ(1, closes);
    EXPECT_FALSE(onStack());
    EXPECT_FALSE(player->isVisible());
}

// One command of the step language against what the actor does.
struct ActorCase {
    const char* param;
    const char* action;  // the action playing afterwards; null: as before
    bool walks;          // a walk to (600, 310) is under way
};

TEST_F(MissionAnimateTest, ActorCommandsWithExactPartsAndSaneNumbers) {
    const ActorCase cases[] = {
        {"act,跑", "跑", false},
        {"act,跑,1", nullptr, false},
        {"act", nullptr, false},
        {"move,500,600,310", "跑", true},
        {"move,0,600,310", "跑", true},
        {"move, 500 ,600,310", "跑", true},
        {"move,500,600", nullptr, false},
        {"move,500,600,310,1", nullptr, false},
        {"move,abc,600,310", nullptr, false},
        {"move,500,6x0,310", nullptr, false},
        {"move,,600,310", nullptr, false},
        {"move,-5,600,310", nullptr, false},
        {"move,99999999999999999999,600,310", nullptr, false},
        {"move,500,600,99999999", nullptr, false},
        {"skill,1,0,0,0", nullptr, false},
        {"skill,999,0,0,0", nullptr, false},
        {"skill,1,0,0", nullptr, false},
        {"skill,x,0,0,0", nullptr, false},
        {"jump,1,2", nullptr, false},
        {",,,", nullptr, false},
    };
    for (const ActorCase& c : cases) {
        SCOPED_TRACE(c.param);
        load(std::string(kOpening) + "<talk Words=\"动\" Head=\"hero\"><role Id=\"1\" Show=\"1\" Param=\"" +
             c.param + "\"/></talk>");
        play();
        ASSERT_NE(nullptr, shape(1));
        ASSERT_NE(nullptr, shape(1)->GetNode());
        const std::string before = table_test_support::Text(shape(1)->get_ActName());
        ASSERT_NE("跑", before);
        tap();
        ASSERT_NE(nullptr, shape(1));
        EXPECT_EQ(c.action ? std::string(c.action) : before,
                  table_test_support::Text(shape(1)->get_ActName()));
        cocos2d::CCActionManager* actions = cocos2d::CCDirector::sharedDirector()->getActionManager();
        EXPECT_EQ(c.walks, actions->getActionByTag(0x4D41, shape(1)->GetNode()) != nullptr);
        run(0.6f);
        EXPECT_EQ(c.walks ? 600.0f : 400.0f, shape(1)->get_Location().x);
        EXPECT_EQ(c.walks ? 310.0f : 300.0f, shape(1)->get_Location().y);
        player->close();
    }
}

TEST_F(MissionAnimateTest, TheSceneShakesOnlyForAWholeShakeCommand) {
    struct Case {
        const char* param;
        bool shakes;
    };
    const Case cases[] = {
        {"shake,500,8,2,4", true},  {"shake,500,8,-2,4", true},  {"shake,500,8,0,4", true},
        {"shake,500,8,3,4", false}, {"shake,500,8,2", false},    {"shake,500,8,2,4,1", false},
        {"shake,5e2,8,2,4", false}, {"shake,500,-8,2,4", false}, {"shake,500,8,2,99999999999", false},
        {"shock,500,8,2,4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        load(std::string("<talk Words=\"震\" Head=\"hero\" Param=\"") + c.param + "\"/>");
        play();
        ASSERT_NE(nullptr, player->getSceneLayer());
        EXPECT_EQ(c.shakes ? 1u : 0u, player->getSceneLayer()->numberOfRunningActions());
        if (c.shakes) {
            run(0.6f);
            EXPECT_EQ(0u, player->getSceneLayer()->numberOfRunningActions());
            EXPECT_EQ(0.0f, stage()->Shake.x) << "put back";
            EXPECT_EQ(0.0f, stage()->Shake.y);
        }
        player->close();
    }
}

TEST_F(MissionAnimateTest, ANewScriptStopsTheShakeOfTheSceneItReplaces) {
    load("<talk Words=\"震\" Head=\"hero\" Param=\"shake,5000,8,2,4\"/>");
    play();
    ASSERT_EQ(1u, player->getSceneLayer()->numberOfRunningActions());
    ASSERT_TRUE(player->SetId(_String2Guid(kOther), true));
    EXPECT_EQ(0u, player->getSceneLayer()->numberOfRunningActions());
    run(0.2f);
}

TEST_F(MissionAnimateTest, TheSkipEndsTheSceneOnce) {
    load("<talk Words=\"等一等\" Head=\"hero\" Delay=\"300\"/>");
    play();
    ASSERT_TRUE(onStack());
    cocos2d::SEL_MenuHandler skip = player->getMenuSelectorFunc("btnIgnore");
    ASSERT_NE(nullptr, skip);
    (player->*skip)(nullptr);
    EXPECT_EQ(1, closes);
    EXPECT_FALSE(onStack());
    EXPECT_FALSE(player->isVisible());
    run(1.0f);
    EXPECT_EQ(1, closes) << "the delay of the skipped step ends nothing more";
    EXPECT_NE(nullptr, player->getMenuSelectorFunc("btnClose")) << "the full-screen base's handlers stay";
    EXPECT_EQ(nullptr, player->getMenuSelectorFunc("btnOther"));
}

// The town keeps its player for the next mission; at the end it lets go of
// the scene, so the map's actors and pictures are not held until then.
TEST_F(MissionAnimateTest, TheEndLetsGoOfTheSceneAndItsPictures) {
    const char* const ground = "scene/art/town1/ground.png";
    load("<talk Words=\"走\" Head=\"hero\"/>");
    play();
    ASSERT_TRUE(deliverPictures());
    cocos2d::CCNode* sceneLayer = player->getSceneLayer();
    ASSERT_NE(nullptr, sceneLayer);
    sceneLayer->retain();
    cocos2d::CCTextureCache* textures = cocos2d::CCTextureCache::sharedTextureCache();
    ASSERT_NE(nullptr, textures->textureForKey(ground)) << "the map's ground is shown";

    tap();
    EXPECT_EQ(1, closes);
    EXPECT_EQ(nullptr, player->getSceneLayer());
    run(0.1f);
    EXPECT_EQ(1u, sceneLayer->retainCount()) << "something still holds the scene";
    sceneLayer->release();
    cocos2d::CCDirector::sharedDirector()->purgeCachedData();
    EXPECT_EQ(nullptr, textures->textureForKey(ground));

    // The next script loads its scene again.
    play();
    EXPECT_NE(nullptr, stage());
    EXPECT_EQ("走", text(1));
}

TEST_F(MissionAnimateTest, AnUnknownScriptLeavesAnEmptyDialogWhoseSkipEndsNormally) {
    app->getConfig().AddAttribEx(MissionAnimateLayer::kTutorialGuidKey) = kScript;
    play(kUnknown);
    EXPECT_TRUE(onStack());
    EXPECT_EQ(nullptr, player->getCurrentRecord());
    player->btnIgnoreCallback(nullptr);
    EXPECT_EQ(1, closes);
    EXPECT_FALSE(onStack());
    EXPECT_EQ(0, hooks.roleCreations);
}

TEST_F(MissionAnimateTest, TheTutorialsEndGoesToRoleCreation) {
    struct Case {
        const char* key;  // null: no key at all
        bool tutorial;
    };
    const Case cases[] = {
        {kScript, true},     {"a1000099-0000-0000-0000-000000000099", true},  {kOther, false},  {"", false},
        {"不是GUID", false}, {"00000000-0000-0000-0000-000000000000", false}, {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "<no key>");
        app->getConfig().DelNode("NewbieFight", 1);
        if (c.key) app->getConfig().AddAttribEx(MissionAnimateLayer::kTutorialGuidKey) = c.key;
        closes = 0;
        hooks.roleCreations = 0;
        play();
        player->PlayStep(4);
        EXPECT_EQ(c.tutorial ? 1 : 0, hooks.roleCreations);
        EXPECT_EQ(c.tutorial ? 0 : 1, closes);
        EXPECT_EQ(c.tutorial, onStack()) << "the tutorial's end leaves the stack to the scene switch";
        if (!c.tutorial) {
            mainLayer->closeAllUI();
            continue;
        }
        // The switch took the town with it: the next case plays in a new one.
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        player = mainLayer->getMissionAnimateLayer();
        ASSERT_NE(nullptr, player);
        player->closeCallback = [this] { ++closes; };
    }
}

TEST_F(MissionAnimateTest, TheFamousDisplayNeedsAllItsParts) {
    for (int tag = 401; tag <= 406; ++tag) EXPECT_FALSE(shown(tag)) << "hidden by default: " << tag;
    player->ShowFamousStep("初次相识", 20.0f, 60.0f, "好感度提升了");
    for (int tag = 401; tag <= 406; ++tag) EXPECT_TRUE(shown(tag)) << tag;
    EXPECT_EQ("初次相识", text(402));
    EXPECT_EQ("好感度提升了", text(406));
    cocos2d::CCProgressTimer* bar = dynamic_cast<cocos2d::CCProgressTimer*>(part(405));
    ASSERT_NE(nullptr, bar);
    run(0.25f);
    EXPECT_GT(bar->getPercentage(), 20.0f);
    EXPECT_LT(bar->getPercentage(), 60.0f);
    run(0.3f);
    EXPECT_FLOAT_EQ(60.0f, bar->getPercentage());

    // A layout without the bar, or with a plain node in its place.
    const std::string bundle = std::string(TESSARINE_BUNDLE_DIR) + "/" + MissionAnimateLayer::kLayoutPath;
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> edits = {
        {"no_bar.xml", {{"t=\"405\"", "t=\"4050\""}}},
        {"node_bar.xml", {{"ctype=\"progress\" t=\"405\"", "ctype=\"node\" t=\"405\""}}},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.first);
        const std::string path = editedLayout(bundle, edit.second, edit.first.c_str());
        MissionAnimateLayer* other =
            Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<MissionAnimateLayer>(path.c_str(),
                                                                                                 mainScene);
        ASSERT_NE(nullptr, other);
        other->ShowFamousStep("初次相识", 0.0f, 50.0f, "好感度提升了");
        for (int tag : {401, 402, 403, 404, 406}) {
            cocos2d::CCNode* node = Tessarine::NodeUtil::getDeepChildByTag(other, tag);
            ASSERT_NE(nullptr, node) << tag;
            EXPECT_FALSE(node->isVisible()) << tag;
        }
        other->removeFromParentAndCleanup(true);
    }
}

TEST_F(MissionAnimateTest, TheSampleScriptsPlayToTheirEnd) {
    scripts.reset();
    const char* const samples[] = {"CA000001-0000-0000-0000-000000000001",
                                   "CA000002-0000-0000-0000-000000000002",
                                   "CA000003-0000-0000-0000-000000000003"};
    for (const char* guid : samples) {
        SCOPED_TRACE(guid);
        closes = 0;
        play(guid);
        ASSERT_NE(nullptr, player->getCurrentRecord());
        const size_t talks = player->getCurrentRecord()->talks.size();
        EXPECT_GE(talks, 3u);
        for (size_t turn = 0; turn < talks && closes == 0; ++turn) {
            if (player->isAutoNext())
                run(3.0f);
            else
                tap();
        }
        EXPECT_EQ(1, closes);
        EXPECT_FALSE(onStack());
    }
}

// No main game layer: the battle HUD and the famous-person screens keep
// their own player as a child.
class MissionAnimateBareTest : public main_layer_test_support::MainLayerFixture {
protected:
    void TearDown() override {
        MainLayerFixture::TearDown();
        scripts.reset();
    }
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::MissionAnimateAttribute>> scripts;
};

TEST_F(MissionAnimateBareTest, TheEndHidesThePlayer) {
    scripts.reset(new table_test_support::StoreTableSwap<Tessarine::MissionAnimateAttribute>(
        Tessarine::theAtt.m_MissionAnimateAttribute, Table("<talk Words=\"走\" Head=\"hero\"/>")));
    ASSERT_EQ(nullptr, app->getMainGameLayer());
    MissionAnimateLayer* own =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<MissionAnimateLayer>(
            MissionAnimateLayer::kLayoutPath, scene);
    ASSERT_NE(nullptr, own);
    int closes = 0;
    own->closeCallback = [&closes] { ++closes; };
    own->setVisible(true);
    ASSERT_TRUE(own->SetId(_String2Guid(kScript), true));
    EXPECT_TRUE(own->isVisible());
    own->rnOnNativeTouchEvent(cocos2d::CCPoint(640, 400), 1, nullptr);
    EXPECT_FALSE(own->isVisible());
    EXPECT_EQ(1, closes);
    own->removeFromParentAndCleanup(true);
}

class MissionAnimateRender : public MissionAnimateTest {
protected:
    bool offscreen() const override { return true; }

    void snap(const char* step) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(10, 1.0f / 30);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("MissionAnimateRender", step));
    }
};

TEST_F(MissionAnimateRender, AnNpcStepAHeroStepAndABlackStep) {
    // The sample bundle's own hand-in cut-scene.
    scripts.reset();
    play("CA000002-0000-0000-0000-000000000002");
    ASSERT_NE(nullptr, player->getCurrentRecord());
    tap();
    ASSERT_NO_FATAL_FAILURE(snap("npc"));
    // What the pictures are for: whose words show on which side, the black
    // step's line, and the favour display over a talk.
    EXPECT_TRUE(shown(202));
    EXPECT_FALSE(shown(302));
    EXPECT_EQ("有劳少侠，这点谢礼请收下。", text(2));
    EXPECT_EQ("杂货商", text(202));
    player->PlayStep(0);
    ASSERT_NO_FATAL_FAILURE(snap("hero"));
    EXPECT_FALSE(shown(202));
    EXPECT_TRUE(shown(302));
    EXPECT_TRUE(shown(1));
    EXPECT_EQ("口信带到了，传送使者说他心里有数。", text(1));
    player->PlayStep(2);
    ASSERT_NO_FATAL_FAILURE(snap("black"));
    ASSERT_NE(nullptr, player->getBlackLayer());
    cocos2d::CCLabelProtocol* line =
        dynamic_cast<cocos2d::CCLabelProtocol*>(player->getBlackLayer()->getChildren()->objectAtIndex(0));
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(std::string("数日之后……"), line->getString());
    player->ShowFamousStep("初次相识", 0.0f, 60.0f, "杂货商对你的好感提升了");
    player->PlayStep(1);
    ASSERT_NO_FATAL_FAILURE(snap("famous"));
    EXPECT_EQ(nullptr, player->getBlackLayer());
    for (int tag = 401; tag <= 406; ++tag) EXPECT_TRUE(shown(tag)) << tag;
    EXPECT_EQ("初次相识", text(402));
    EXPECT_EQ("杂货商对你的好感提升了", text(406));
    EXPECT_EQ("有劳少侠，这点谢礼请收下。", text(2));
}

}  // namespace missionanimate_test
