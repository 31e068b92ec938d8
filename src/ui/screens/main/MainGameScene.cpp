/*
 * Runs the town scene: it puts the hero and the units the server names on a map, keeps the main
 * interface layer in step with the hero, and turns taps into selection or walking. An enter packet
 * goes through createLayers, InitSceneWithRole and InitHero in that order, whether the scene is
 * new or SwithScene is changing its map. Maps come and go while the layers and the hero stay, so
 * detachWorldScene has to cut the links between hero, scene and map before the map is released.
 * Hero events refresh the main layer between packets, and update adds a slower check for a nearby
 * NPC and new achievements. SetOverlookScene takes over input and camera for a tour until
 * UpdateOverlookScene runs out of locations.
 */
#include "ui/screens/main/MainGameScene.h"

#include <cstdlib>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PallwickTouchDispatcher.h"
#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScheduler.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/MoveCameraAction.h"
#include "map/RoleActions.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "map/Shape.h"
#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ScenePackets.h"
#include "subject/QMAchievementSubject.h"
#include "subject/QMLoginSevenDay.h"
#include "tables/AttributeContent.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/activity/AchievementPopupLayer.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/FashionPacketHandlers.h"
#include "unit/QMPetUnit.h"
#include "unit/QMPlayerUnit.h"
#include "unit/QMPopulaceUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace maingamescene_detail {

const char* const kSceneFolder = "scene/";
const char* const kHalo = "fx/ui/role_halo.tpxml";
const char* const kVipEffect = "vip_effect";
// Used both to start a figure's action and, in update, to tell whether the hero is standing idle,
// so both uses have to translate the same text.
const char* const kIdleAction = "待机";
const char* const kOverlookNode = "OverlookLocation";
// Below this level the main mission track keeps its guiding animation.
const int kTrackAnimationLevel = 21;
// Serves as the timer interval and as the length of each camera move, so one move has its full
// time before the next begins.
const float kOverlookStep = 1.0f;
const float kIdleSecond = 1.0f;
// The reached-achievement popup: its prefix, how long it stays, and the main
// button effect that points at the achievements.
const char* const kAchievementPrefix = "获得成就: ";
const unsigned int kAchievementPopupSeconds = 2;
const int kAchievementEffect = 43;
// Connection kinds and the reconnect box's buttons.
const int kGameConnection = 0;
const unsigned int kReconnectButtons = MessageLayer::kResultFirst | MessageLayer::kResultSecond;

// Gives an empty pointer when there is no app or no lead hero. The hero belongs to the app, not to
// this scene, so it is fetched afresh at each use.
stl::shared_ptr<QMHeroUnit> TheHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Stays squared to spare a square root, so whatever it is compared with must be a squared range
// too. For (0,0) and (3,4) it gives 25, not 5.
float Distance2(const cocos2d::CCPoint& a, const cocos2d::CCPoint& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The VIP ring under a unit; VIP 0 (or an unknown level) has none.
void AddVipRing(QMUnit& unit, unsigned int vipLevel) {
    if (vipLevel == 0) return;
    // Ring images count from 0 while levels count from 1, so VIP 1 asks for image 0. The check
    // above also keeps the unsigned subtraction from wrapping at level 0.
    unit.AddEffect(kVipEffect, UIXMLMgr::sharedUIXMLMgr()->get_VipRingImgPath(vipLevel - 1), 0, 1000);
}

// The place of a name among the arena's first three (1-3), 0 for none.
int ToplistIndexByName(const kdx_singlebyte::XString& name) {
    AppDelegate* app = sharedAppDelegate();
    return app ? static_cast<int>(app->GetToplistIndexByName(name)) : 0;
}

// The title the name holds, -1 for none.
int SortTitleNameIndex(const kdx_singlebyte::XString& name) {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->GetSortTitleNameIndex(name) : -1;
}

}  // namespace maingamescene_detail

const char* const MainGameScene::kMainLayout = "ui/config/ui_config_main.xml";
const char* const MainGameScene::kFuncLayout = "ui/config/ui_config_main_func.xml";
const char* const MainGameScene::kHidePlayersKey = "set_up/hide_players";
// Static, so it outlives a single town scene: once the dialog has been shown, a later
// MainGameScene in the same run does not open it again.
bool MainGameScene::s_bSevenLoginShown = false;

MainGameScene::MainGameScene()
    : m_pMainLayer(nullptr), m_pFuncLayer(nullptr), m_bPurgeOnEnter(false), m_nPlayerLimit(kDefaultPlayerLimit),
      m_nOverlookIndex(0), m_fIdleTime(0.0f) {
    setTouchFlags(kTouchWord);
}

// The hero can outlive this scene, and its events hold delegates that point here. They are taken
// off first, then the map is let go, which removes the remaining delegate on the map's selection
// event.
MainGameScene::~MainGameScene() {
    unsubscribeHero();
    detachWorldScene();
}

// The scene comes back autoreleased, so a caller that wants to keep it must retain it or hand it
// to something that does. A failure in any step of initWithPkt ends in nullptr.
MainGameScene* MainGameScene::create(const NetPacket_EnterScene& packet) {
    cocos2d::CCLogDebug("MainGameScene::create() 1");
    MainGameScene* scene = new MainGameScene();
    if (scene->initWithPkt(packet)) {
        scene->autorelease();
        return scene;
    }
    cocos2d::CCLogDebug("MainGameScene::create() 2");
    cocos2d::CCReleaseFailedInit(scene);
    return nullptr;
}

// The steps build on each other: InitHero needs the map, updateRoleAttribute needs both the main
// layer and the hero, and the last line reads a map that is known to exist by then. With no lead
// hero, updateRoleAttribute returns false and the whole creation fails.
bool MainGameScene::initWithPkt(const NetPacket_EnterScene& packet) {
    if (!cocos2d::CCScene::init()) return false;
    if (!createLayers()) return false;
    kdx_singlebyte::XString path(maingamescene_detail::kSceneFolder);
    path += packet.sceneName;
    if (!InitSceneWithRole(path)) return false;
    InitHero(packet);
    if (!updateRoleAttribute()) return false;
    scheduleUpdate();
    m_pMainLayer->showSceneName(getBackScene()->SceneName);
    return true;
}

// Builds the main layer on each call but the function layer only when there is none yet. The
// function layer is placed one z-order above the main layer, so it draws over it.
bool MainGameScene::createLayers() {
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    m_pMainLayer = ui->createLayerWithXmlByPath<CMainGameLayer>(kMainLayout, this);
    if (!m_pMainLayer) {
        cocos2d::CCLog("MainGameScene::init() failed: failed to create CMainGameLayer");
        return false;
    }
    m_pMainLayer->setKeypadEnabled(true);
    layers[GLSLC_MainLayer] = m_pMainLayer;

    if (!m_pFuncLayer) {
        CMainGameFuncLayer* overlay = ui->createLayerWithXmlByPath<CMainGameFuncLayer>(kFuncLayout, nullptr);
        if (!overlay) {
            cocos2d::CCLog("MainGameScene::init() failed: failed to create pSpFuncLayer");
            return false;
        }
        addChild(overlay, m_pMainLayer->getZOrder() + 1, m_pMainLayer->getTag() + 1);
        m_pFuncLayer = overlay;
        layers[GLSLC_FuncLayer] = overlay;
    }

    AppDelegate* app = sharedAppDelegate();
    const kdx_singlebyte::XString limit = app ? app->getProfile().FindAttribValueEx(kHidePlayersKey)
                                              : kdx_singlebyte::XString();
    // Restores the player limit saved in the profile. An empty value keeps the default; otherwise
    // the number lands in m_nPlayerLimit, and InitSceneWithRole hands it to the map it loads
    // afterwards.
    if (!limit.IsEmpty()) setHideOrShowOtherPlayers(std::atoi(limit.c_str()));
    return true;
}

// Strips the scene folder from the front of a path: "scene/town" has the six characters of
// "scene/" skipped and gives "town". A path that does not start with the folder comes back
// unchanged.
kdx_singlebyte::XString MainGameScene::MapNameOf(const kdx_singlebyte::XString& path) {
    const size_t prefix = std::strlen(maingamescene_detail::kSceneFolder);
    const char* text = path.c_str();
    if (!text || std::strncmp(text, maingamescene_detail::kSceneFolder, prefix) != 0) return path;
    return kdx_singlebyte::XString(text + prefix);
}

kdx_singlebyte::XString MainGameScene::getCurrentMapName() const {
    return MapNameOf(m_strScenePath);
}

// Replaces the current map by the one at the path and tells the server its name. The path is
// checked before the old map is detached, so a refused path does not cost the map in use here. A
// load that fails later leaves the scene without the old map, and m_strScenePath still holds the
// earlier path.
bool MainGameScene::InitSceneWithRole(const kdx_singlebyte::XString& path) {
    using namespace maingamescene_detail;
    if (path.IsEmpty()) return false;
    // The map name comes from the server: only a relative path inside the
    // scene folder is opened.
    if (!Scene::IsSceneFolderPath(path)) {
        cocos2d::CCLog("MainGameScene::InitSceneWithRole(\"%s\") refused: not a map inside the scene folder",
                       path.c_str());
        return false;
    }
    detachWorldScene();
    cocos2d::CCLogDebug("MainGameScene::InitSceneWithRole(\"%s\") 1", path.c_str());
    // The map's NPCs come from the server, not from the scene file.
    if (!initBackScene(path.c_str(), false)) return false;
    // A map loaded while the scene runs joins it at once.
    if (isRunning()) backScene->onEnter();
    // Set only after the load succeeded, and before the packet below, because getCurrentMapName
    // derives the reported name from it.
    m_strScenePath = path;
    cocos2d::CCLogDebug("MainGameScene::InitSceneWithRole() 2");
    backScene->HideAllPopulace();
    // The limit belongs to this scene and survives a map change, so each newly loaded map has to
    // be told about it again.
    backScene->set_HideOrShowOtherPlayers(m_nPlayerLimit);

    NetPacket_String name(kScenePathPacket);
    name.str1 = getCurrentMapName();
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(name);
    return true;
}

// Order matters here. The hero is stopped and loses its scene pointer while the map still exists,
// and the selection delegate is removed before the units go, so nothing their deletion does to the
// selection can reach onTargetUnitChanged. The map itself is released last.
void MainGameScene::detachWorldScene() {
    SceneWithRole* world = getBackScene();
    if (!world) return;
    if (stl::shared_ptr<QMHeroUnit> hero = maingamescene_detail::TheHero()) {
        // The hero outlives the map: it keeps no figure or scene of it.
        if (hero->scene == world) {
            hero->move.Stop();
            hero->scene = nullptr;
        }
    }
    world->m_OnSelectUnit -= KDX::MultDelegate<void(stl::shared_ptr<QMUnit>)>::DelegateType(
        this, &MainGameScene::onTargetUnitChanged);
    world->DeleteAllUnit();
    // Counterpart of the onEnter call in InitSceneWithRole: a map is entered or left by hand only
    // while this scene is running.
    if (isRunning()) world->onExit();
    releaseBackScene();
}

// Makes an empty figure on the map's role layer and loads its sprite file. The layer's shape list
// holds the reference, so the returned pointer is only borrowed and must not be used after the map
// is gone. Callers have to expect nullptr, which comes back when there is no map, no role layer,
// or a shape of another type.
ActionShape* MainGameScene::makeFigure(const kdx_singlebyte::XString& file, const cocos2d::CCPoint& at) {
    SceneWithRole* world = getBackScene();
    Layer* roles = world ? world->GetLayer(Scene::kRoleLayer) : nullptr;
    if (!roles) return nullptr;
    REF<Shape> made = Shape::makeShapeFromClassID(roles, kActionShapeClassID);
    ActionShape* shape = dynamic_cast<ActionShape*>(made.get());
    if (!shape) return nullptr;
    roles->m_vShapes.push_back(made);
    shape->set_SpriteFile(file, true);
    shape->SetShadow(world);
    return shape;
}

// Binds the app's hero to the map just loaded: a new figure, the unit id from the packet, an entry
// in the map's unit table and the event subscriptions. A missing figure is tolerated, so the hero
// is still registered and subscribed without one.
void MainGameScene::InitHero(const NetPacket_EnterScene& packet) {
    using namespace maingamescene_detail;
    SceneWithRole* world = getBackScene();
    if (!world) return;
    world->m_OnSelectUnit += KDX::MultDelegate<void(stl::shared_ptr<QMUnit>)>::DelegateType(
        this, &MainGameScene::onTargetUnitChanged);
    const stl::shared_ptr<QMHeroUnit> hero = TheHero();
    if (!hero) return;
    // Ends any walk left from before, ahead of giving the hero a new id, figure and position.
    hero->move.Stop();
    hero->unitId = packet.unitId;
    world->m_Units[packet.unitId] = hero;

    const uint32_t profession = hero->attribute ? static_cast<uint32_t>(hero->attribute->Profession) : 0;
    const FashionAttribute* fashion = FindFashionRecord(profession, hero->fashionClassify, true);
    // With no matching fashion record the figure is still made, from an empty file name, so the
    // unit keeps a shape that can hold a position and an action.
    ActionShape* shape = makeFigure(fashion ? fashion->ActFile : kdx_singlebyte::XString(),
                                    cocos2d::CCPoint(static_cast<float>(packet.x), static_cast<float>(packet.y)));
    if (shape) {
        shape->SetHalo(kHalo);
        shape->PrepareFile(0);
        shape->set_Location(cocos2d::CCPoint(static_cast<float>(packet.x), static_cast<float>(packet.y)), 0);
        // The hero's own figure never answers a tap.
        shape->Flags |= kShapeNeverHit;
        hero->SetActionShape(shape);
        shape->SetUnit(hero);
    }
    // detachWorldScene compares this pointer with its map to decide whether the hero has to be
    // released from it.
    hero->scene = world;
    hero->SetNameColor(kHeroNameColor);
    hero->ShowNameLabel();
    // Starting in the idle action also matters to update, which looks for a nearby NPC only while
    // the hero's action has this name.
    if (shape) shape->set_ActName(__language_translate_utf8(kIdleAction), true, true, 0);
    AddVipRing(*hero, hero->get_SingleValue(SVC_Vip));
    if (stl::shared_ptr<QMPetUnit> pet = hero->carriedPet.lock()) hero->SetPetActionShape(pet);
    subscribeHero(hero);
}

void MainGameScene::subscribeHero(const stl::shared_ptr<QMHeroUnit>& hero) {
    // The events ignore a delegate they already hold, so every map entry may
    // subscribe again.
    hero->singleValueEvent +=
        QMHeroUnit::SingleValueEvent::DelegateType(this, &MainGameScene::onSingleValueChanged);
    if (hero->missionSubject)
        hero->missionSubject->event +=
            QMMissionSubject::MissionEventT::DelegateType(this, &MainGameScene::MissionChanged);
    if (hero->battleSchedule)
        hero->battleSchedule->event +=
            QMBattleSchedule::ScheduleEvent::DelegateType(this, &MainGameScene::BattleScheduleChanged);
    // Remembers which hero carries the delegates without keeping that hero alive.
    m_pSubscribedHero = hero;
}

// Works on the remembered hero rather than on the app's current one, so the delegates come off the
// object they were added to even if the app has changed heroes since. If that hero is already
// destroyed, its events went with it and there is nothing to remove.
void MainGameScene::unsubscribeHero() {
    const stl::shared_ptr<QMHeroUnit> hero = m_pSubscribedHero.lock();
    m_pSubscribedHero.reset();
    if (!hero) return;
    hero->singleValueEvent -=
        QMHeroUnit::SingleValueEvent::DelegateType(this, &MainGameScene::onSingleValueChanged);
    if (hero->missionSubject)
        hero->missionSubject->event -=
            QMMissionSubject::MissionEventT::DelegateType(this, &MainGameScene::MissionChanged);
    if (hero->battleSchedule)
        hero->battleSchedule->event -=
            QMBattleSchedule::ScheduleEvent::DelegateType(this, &MainGameScene::BattleScheduleChanged);
}

// Moves the running scene to another map while keeping its interface. The layers are rebuilt only
// when the main layer is missing, and only then are they filled again from the hero; otherwise
// they keep what they show. The packet's command runs after the hero stands on the new map, since
// it may act on either.
bool MainGameScene::SwithScene(const NetPacket_EnterScene& packet) {
    detachWorldScene();
    bool madeLayers = false;
    if (!m_pMainLayer) {
        if (!createLayers()) return false;
        madeLayers = true;
    }
    kdx_singlebyte::XString path(maingamescene_detail::kSceneFolder);
    path += packet.sceneName;
    if (!InitSceneWithRole(path)) {
        cocos2d::CCLog("MainGameScene::SwithScene() failed: failed to initBackScene[%s]", path.c_str());
        return false;
    }
    InitHero(packet);
    FlushBattleVisible();
    ExecuteCommand(packet.command);
    if (madeLayers) {
        updateRoleAttribute();
        m_pMainLayer->updateMainMissionTrack();
    }
    m_pMainLayer->showSceneName(kdx_singlebyte::XString());
    // Asked for last, when the old map has been let go and the new one has loaded its own files.
    DelayRemoveUnusedTextures();
    return true;
}

// Drops only the map and its units. The interface layers and the hero's event subscriptions stay
// in place for a later SwithScene.
void MainGameScene::ClearScene() {
    detachWorldScene();
}

void MainGameScene::PlayMusic() {
    SceneWithRole* world = getBackScene();
    AppDelegate* app = sharedAppDelegate();
    if (world && app) app->PlayMusic(world->Music.c_str(), true);
}

bool MainGameScene::CreatePopulace(const NetPacket_LoadPopulace& packet) {
    SceneWithRole* world = getBackScene();
    return world && static_cast<bool>(world->CreatePopulace(packet));
}

// Adds another player's unit from a server packet. False means the player was not added: there is
// no map, the map is crowded, or the profession is not accepted. A figure that cannot be made is
// no failure; the unit is then registered without one.
bool MainGameScene::CreatePlayer(const NetPacket_LoadPlayer& packet) {
    using namespace maingamescene_detail;
    SceneWithRole* world = getBackScene();
    if (!world) return false;
    // Only players up to VIP 6 can be turned away by the crowd check; from VIP 7 on it is skipped.
    // Below that, rank 2 still gets in, as does anyone holding a title, while rank 0 without a
    // title is refused once the player count is above kCrowdCap.
    if (packet.vipLevel <= 6) {
        const kdx_singlebyte::XString& shown = packet.showName.IsEmpty() ? packet.roleName : packet.showName;
        // The three best of the top list always come; others only while the
        // map is not crowded.
        const int rank = ToplistIndexByName(shown);
        const bool ranked = rank >= 1 && rank <= 3;
        if (!ranked && SortTitleNameIndex(shown) == -1 && world->GetPlayerNum() > kCrowdCap) return false;
    }

    stl::shared_ptr<QMPlayerUnit> player = QMPlayerUnit::make();
    if (!player->Initialize(packet.unitId, packet.roleName, packet.profession, packet.level)) {
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8("load player err 职业不对 profession %d"),
                    static_cast<int>(packet.profession));
        cocos2d::CCLog("%s", text.c_str());
        return false;
    }
    const FashionAttribute* fashion = FindFashionRecord(packet.profession, packet.fashionKind, true);
    player->attribute->ShowName = packet.showName;
    player->attribute->VipLevel = packet.vipLevel;
    player->guildName = packet.guildName;
    player->ShowNameLabel();

    const cocos2d::CCPoint at(static_cast<float>(packet.x), static_cast<float>(packet.y));
    ActionShape* shape = makeFigure(fashion ? fashion->ActFile : kdx_singlebyte::XString(), at);
    if (shape) {
        shape->PrepareFile(0);
        shape->set_Location(at, 0);
    }
    // An id the server sends again replaces the unit it named.
    world->DeleteUnit(packet.unitId);
    world->m_Units[packet.unitId] = player;
    if (shape) {
        player->SetActionShape(shape);
        shape->SetUnit(player);
    }
    player->scene = world;
    player->SetNameColor(kPlayerNameColor);
    player->ShowNameLabel();
    if (shape) shape->set_ActName(__language_translate_utf8(kIdleAction), true, true, 0);
    AddVipRing(*player, packet.vipLevel);
    player->SetPetActionShape(packet.carriedPetId, packet.petLabelValue, world);

    bool hide = false;
    if (m_nPlayerLimit == 0)
        hide = true;
    else if (m_nPlayerLimit != -1)
        hide = world->m_nShownPlayers >= kDefaultPlayerLimit;
    // Hiding affects only what is drawn, for the player and the pet alike. The unit stays in
    // m_Units, so it can still be found by id and deleted.
    if (hide && shape) {
        shape->set_Visible(0);
        if (ActionShape* pet = player->GetPetActionShape()) pet->set_Visible(0);
    }
    return true;
}

void MainGameScene::DeletePlayer(unsigned int unitId) {
    if (SceneWithRole* world = getBackScene()) world->DeleteUnit(unitId);
}

// Applies the limit in three places: this scene, the current map if there is one, and the profile,
// from which createLayers reads it back. An unchanged limit returns early and leaves the profile
// alone.
void MainGameScene::setHideOrShowOtherPlayers(int limit) {
    if (limit == m_nPlayerLimit) return;
    m_nPlayerLimit = limit;
    if (SceneWithRole* world = getBackScene()) world->set_HideOrShowOtherPlayers(limit);
    if (AppDelegate* app = sharedAppDelegate()) {
        kdx_singlebyte::XString value;
        value.Format("%d", limit);
        app->getProfile().AddAttribEx(kHidePlayersKey) = value;
    }
}

// Starts a talk with the NPC that update found last. That pointer is weak, so an NPC removed since
// then gives null and nothing happens; the same goes for one without a figure or node. The action
// runs on the NPC's own node.
void MainGameScene::TalkToNearbyNpc() {
    const stl::shared_ptr<QMPopulaceUnit> npc = m_pNearestNpc.lock();
    ActionShape* shape = npc ? npc->GetActionShape() : nullptr;
    cocos2d::CCNode* node = shape ? shape->GetNode() : nullptr;
    if (node) node->runAction(PopulaceInteractionAction::create(npc));
}

// Copies the hero's values to the main layer in full each time, so callers need not know which one
// changed. Returns false, with nothing drawn, if the hero, its attributes or the layer is missing.
bool MainGameScene::updateRoleAttribute() {
    using namespace maingamescene_detail;
    const stl::shared_ptr<QMHeroUnit> hero = TheHero();
    if (!hero || !hero->attribute || !m_pMainLayer) return false;
    CMainGameLayer* layer = m_pMainLayer;
    const int level = hero->get_Level();
    layer->setLevel(level);
    layer->setStamina(hero->get_SingleValue(SVC_Stamina), hero->get_MaxStamina());
    layer->setMoney(hero->GetCurrency(MoneyClassify_Copper));
    layer->setGold(hero->GetCurrency(MoneyClassify_Gold));
    layer->setVip(static_cast<int>(hero->get_SingleValue(SVC_Vip)));
    const int maxExp = hero->get_MaxExp();
    // A negative maximum is shown as 0, because a plain cast would turn -1 into a number above
    // four billion.
    layer->setExp(hero->get_Exp(), maxExp < 0 ? 0u : static_cast<unsigned int>(maxExp));
    layer->setHead(hero->attribute->HeadIcon);
    layer->setName(hero->get_ShowName());
    layer->setCombat(static_cast<int>(hero->get_SingleValue(SVC_Combat)));
    // At level 20 the track still animates; at 21 the animation goes off and its timer is removed
    // as well, so the timer cannot go on changing the track.
    if (level < kTrackAnimationLevel) {
        layer->showMainMissionTrackAnimation(true);
    } else {
        layer->showMainMissionTrackAnimation(false);
        layer->unschedule(schedule_selector(CMainGameLayer::updateMainMissionTrackAnimChanged));
    }
    return true;
}

// Lets through only the kinds that updateRoleAttribute should redraw for and ignores the rest. A
// VIP change also needs a new ring on the hero's figure, which the interface refresh does not
// touch.
void MainGameScene::onSingleValueChanged(SingleValueClassify kind, int value, int) {
    switch (static_cast<int>(kind)) {
        case 0: case 1: case SVC_Level: case SVC_Stamina: case SVC_Vip: case SVC_Exp: case SVC_Combat:
            break;
        default:
            return;
    }
    updateRoleAttribute();
    // Zero or below adds no ring. The test also keeps a negative value out of the unsigned cast
    // below.
    if (kind != SVC_Vip || value <= 0) return;
    if (stl::shared_ptr<QMHeroUnit> hero = maingamescene_detail::TheHero())
        maingamescene_detail::AddVipRing(*hero, static_cast<unsigned int>(value));
}

// Called by the map when the selection changes. An empty unit means nothing is selected, and the
// role data panel is shown for players only, so selecting an NPC hides it.
void MainGameScene::onTargetUnitChanged(stl::shared_ptr<QMUnit> unit) {
    if (!m_pMainLayer) return;
    m_pMainLayer->setTargetUnit(unit);
    m_pMainLayer->setTargetRoleDataShowOrHide(unit && unit->kind == QMUC_Player);
}

void MainGameScene::MissionChanged(QMMissionSubject*, MissionEvent, unsigned int, long) {
    FlushBattleVisible();
}

void MainGameScene::BattleScheduleChanged(QMBattleSchedule*, unsigned int, BattleEvaluation) {
    FlushBattleVisible();
}

// Brings the map's battle markers in line with the hero's missions and battle schedule. It runs on
// entry, after a map change and whenever either of those two reports a change; without a map only
// the hero's name label is refreshed.
void MainGameScene::FlushBattleVisible() {
    const stl::shared_ptr<QMHeroUnit> hero = maingamescene_detail::TheHero();
    SceneWithRole* world = getBackScene();
    if (!hero || !m_pMainLayer) return;
    hero->SetNameColor(kHeroNameColor);
    hero->ShowNameLabel();
    if (world) world->FlushBattleVisible(hero->missionSubject.get(), hero->battleSchedule.get());
}

void MainGameScene::update(float dt) {
    SceneWithRole* world = getBackScene();
    if (world) world->update(dt);
    // The map moves on each frame, but the rest waits until a second has gathered. With frames of
    // 0.25 s, four of them bring the counter to 1.0 and the fifth does the work and starts again
    // from 0.
    if (m_fIdleTime < maingamescene_detail::kIdleSecond) {
        m_fIdleTime += dt;
        return;
    }
    if (!m_pMainLayer) return;
    m_fIdleTime = 0.0f;

    const stl::shared_ptr<QMHeroUnit> hero = maingamescene_detail::TheHero();
    ActionShape* shape = hero ? hero->GetActionShape() : nullptr;
    if (world && shape && shape->get_ActName() == __language_translate_utf8(maingamescene_detail::kIdleAction)) {
        const stl::shared_ptr<QMPopulaceUnit> nearest = world->FindNearbyPopulaceUnit(shape->get_Location());
        // The button is touched only when the nearest NPC differs from the remembered one. Walking
        // out of reach makes nearest empty, which is passed on as a null pointer.
        if (nearest != m_pNearestNpc.lock()) {
            m_pNearestNpc = nearest;
            m_pMainLayer->ShowTalkToNpcBtn(nearest.get());
        }
    }
    // One new achievement a second.
    QMAchievementSubject* achievements = hero ? hero->achievementSubject.get() : nullptr;
    if (achievements && achievements->GetNewAchievementCount() > 0) {
        const Achievement_SubAttribute reached = achievements->GetNewAchievement();
        const kdx_singlebyte::XString text = __language_translate_utf8(maingamescene_detail::kAchievementPrefix) +
                                             reached.Name;
        AchievementPopupLayer::create(text.c_str(), maingamescene_detail::kAchievementPopupSeconds, false);
        m_pMainLayer->setMainBtnEffect(static_cast<OpenMainBtnClassify>(maingamescene_detail::kAchievementEffect),
                                       true);
    }
}

void MainGameScene::onEnter() {
    using namespace maingamescene_detail;
    TipInfoLayer::closeTip();
    CommonScene::onEnter();
    if (cocos2d::CCDirector::hasSharedDirector())
        if (cocos2d::PallwickTouchDispatcher* dispatcher = dynamic_cast<cocos2d::PallwickTouchDispatcher*>(
                cocos2d::CCDirector::sharedDirector()->getNativeTouchDispatcher()))
            dispatcher->setSlidingDistance(-1.0f);
    FlushBattleVisible();
    m_fIdleTime = 0.0f;
    const stl::shared_ptr<QMHeroUnit> hero = TheHero();
    // The overlook tour and the mission track's lead layer exclude each other on entry; after a
    // tour, UpdateOverlookScene opens the lead layer instead.
    if (hero && hero->IsOverlooKCity())
        SetOverlookScene();
    else if (m_pMainLayer)
        m_pMainLayer->openLeadLayerForMainMissionTrack(0, 0);
    // Once a run, the seven-day login dialog when today's gift waits.
    if (hero && hero->loginSevenDay && hero->loginSevenDay->isGetReward() && !s_bSevenLoginShown && m_pMainLayer) {
        m_pMainLayer->openSevenLogin();
        s_bSevenLoginShown = true;
    }
    // A connection lost while this town loaded was told to the scene it
    // replaced: the town asks now, its box above the dialogs opened on entry.
    AppDelegate* app = sharedAppDelegate();
    // The hero is required here because AnswerGameConnectionEvent switches to the login scene when
    // there is none, which must not happen in the middle of entering. The 1 stands for a lost
    // connection; any code other than 0 would do the same.
    if (hero && app && app->isGameConnectionLost()) AnswerGameConnectionEvent(kGameConnection, 1);
    // The request is cleared once met, so coming back to this scene later does not purge the cache
    // again.
    if (m_bPurgeOnEnter) {
        if (app) app->PurgeCachedData();
        m_bPurgeOnEnter = false;
    }
}

// Reports which touch types this scene wants, by masking the type with its touch flags, and acts
// on type 1 alone. Such a touch first tries to select a figure; if that fails, the hero walks to
// the point.
unsigned int MainGameScene::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int type,
                                                 cocos2d::CCTouch*) {
    using namespace maingamescene_detail;
    const unsigned int answer = type & getTouchFlags();
    if (type != 1) return answer;
    m_strReopenCommand.Empty();
    SceneWithRole* world = getBackScene();
    const stl::shared_ptr<QMHeroUnit> hero = TheHero();
    ActionShape* heroShape = hero ? hero->GetActionShape() : nullptr;

    if (world) {
        ActionShape* chosen = nullptr;
        int index = 0;
        // Goes through the figures under the finger until one qualifies. An NPC, or a figure
        // without a unit, is taken at any distance; a player only within kPickPlayerRange2 of the
        // hero, or at any distance when the hero has no figure. Others are passed over, so a
        // distant player does not block an NPC beneath.
        while (Shape* hit = world->HitTestRoleLayer(&point, index)) {
            ActionShape* figure = dynamic_cast<ActionShape*>(hit);
            if (!figure) continue;
            const stl::shared_ptr<QMUnit> unit = figure->GetUnit().lock();
            if (!unit || unit->kind == QMUC_Populace) {
                chosen = figure;
                break;
            }
            if (unit->kind == QMUC_Player &&
                (!heroShape || Distance2(heroShape->get_Location(), figure->get_Location()) < kPickPlayerRange2)) {
                chosen = figure;
                break;
            }
        }
        // Called even when nothing was chosen, so a tap on open ground passes null and clears the
        // selection.
        const bool selected = world->set_SelectedUnit(chosen);
        if (hero && heroShape && !(chosen && selected)) {
            // Walking somewhere by hand gives up the command that was waiting, and the touched
            // point is converted to the role layer's coordinates because the hero's position is
            // measured there.
            m_strPendingCommand.Empty();
            Layer* layer = heroShape->GetOwnerLayer();
            const cocos2d::CCPoint* target = layer ? layer->WorldToLayer(&point) : &point;
            hero->MoveAndSend(target, nullptr);
        }
    }
    if (m_pMainLayer) m_pMainLayer->setFuncBtnOpenOrClose(false);
    return answer;
}

void MainGameScene::onNetEvent(int kind, int code) {
    AnswerGameConnectionEvent(kind, code);
}

// Handles both directions of a change in the game connection: a code other than 0 means lost and
// asks the player what to do, 0 means connected and resumes the session. Without a hero there is
// no session to resume, so either code leads to the login scene.
void MainGameScene::AnswerGameConnectionEvent(int kind, int code) {
    using namespace maingamescene_detail;
    if (kind != kGameConnection) return;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    const stl::shared_ptr<QMHeroUnit> hero = app->getLeadHero();
    if (!hero) {
        app->SwitchTo_LoginScene(false);
        return;
    }
    if (code != 0) {
        MessageLayer* box = MessageLayer::create(
            __language_translate_utf8("与游戏服务器的连接已断开\n是否尝试连接服务器，并继续游戏?"), kReconnectButtons,
            nullptr);
        if (!box) return;
        box->setBtnText(1, __language_translate_utf8("重连"));
        box->setBtnText(2, __language_translate_utf8("返回登录"));
        // Bound without a scene pointer, so the answer can still be handled if this scene is gone
        // by the time the box closes.
        box->m_CloseDelegate = KDX::Delegate<void(unsigned int)>(&MainGameScene::onReconnectAnswer);
        return;
    }
    // Connected again: the server resumes the session it kept for this hero.
    NetPacket_StringString resume(kResumePacket);
    resume.str1 = hero->get_Name();
    resume.str2 = _Guid2StringA(hero->heroGuid);
    app->netSend(resume);
}

void MainGameScene::onReconnectAnswer(unsigned int value) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    // Only the first button reconnects. Any result without that bit, not just the second button,
    // goes back to login.
    if (value & MessageLayer::kResultFirst)
        app->connectToServer(KDX::Delegate<void()>());
    else
        app->SwitchTo_LoginScene(false);
}

// Reads the tour's stops from the config and hands control to the timer. Touch flags are zeroed
// and the main layer is hidden until UpdateOverlookScene restores both, so each way out of the
// tour has to go through its last branch.
void MainGameScene::SetOverlookScene() {
    using namespace maingamescene_detail;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    m_vOverlookLocations.clear();
    kdx_singlebyte::XmlNode* node = app->getConfig().FindFirstNodeEx(kOverlookNode);
    const size_t count = node ? node->m_Attribs.size() : 0;
    for (size_t i = 0; i < count; ++i) {
        kdx_singlebyte::XString key;
        key.Format("%s/Location%d", kOverlookNode, static_cast<int>(i));
        const kdx_singlebyte::XString value = app->getConfig().FindAttribValueEx(key.c_str());
        const char* text = value.c_str();
        const char* comma = text ? std::strchr(text, ',') : nullptr;
        // A stop is written as "x,y": "120,340" gives (120,340), since atoi stops at the comma. An
        // entry without a comma, or a missing one, is left out, and the later stops move up.
        if (!comma) continue;
        m_vOverlookLocations.push_back(
            cocos2d::CCPoint(static_cast<float>(std::atoi(text)), static_cast<float>(std::atoi(comma + 1))));
    }
    setTouchFlags(0);
    if (m_pMainLayer) m_pMainLayer->setVisible(false);
    schedule(schedule_selector(MainGameScene::UpdateOverlookScene), kOverlookStep);
}

// Makes one camera move per timer call, then one further call to finish. With two stops, the first
// two calls move the camera and the third ends the tour; with an empty list the first call ends it
// at once. A stop is counted even when there is no camera to move.
void MainGameScene::UpdateOverlookScene(float) {
    SceneWithRole* world = getBackScene();
    const bool inside = m_nOverlookIndex >= 0 && static_cast<size_t>(m_nOverlookIndex) < m_vOverlookLocations.size();
    if (inside) {
        if (world && world->get_Camera()) {
            const cocos2d::CCPoint& at = world->get_Camera()->m_ptPosition;
            const cocos2d::CCPoint& to = m_vOverlookLocations[static_cast<size_t>(m_nOverlookIndex)];
            // The action gets the way to go, not the target: from (100,50) to a stop at (160,20)
            // it is (60,-30). It is worked out from the camera's present position, so an earlier
            // move that ended a little off does not add up.
            runAction(MoveCameraAction::create(maingamescene_detail::kOverlookStep,
                                               cocos2d::CCPoint(to.x - at.x, to.y - at.y)));
        }
    } else {
        unschedule(schedule_selector(MainGameScene::UpdateOverlookScene));
        if (m_pMainLayer) m_pMainLayer->setVisible(true);
        setTouchFlags(kTouchWord);
        if (maingamescene_detail::TheHero() && m_pMainLayer) m_pMainLayer->openLeadLayerForMainMissionTrack(0, 0);
        // The next tour starts at the first location again.
        m_nOverlookIndex = 0;
        return;
    }
    ++m_nOverlookIndex;
}

}  // namespace Tessarine
