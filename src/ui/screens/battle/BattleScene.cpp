/*
 * Builds a battle from a server packet, runs it and takes it down. A create() call hands its
 * packet to the matching Init(), which sets up the controller, map, field manager and HUD through
 * SetUpField(), places the opponents and ends in InitFinish(). onEnter() then puts up the loading
 * layer, ReInit() leads to the banner and the ready packet, and SetBattlePhase(false) starts the
 * play. Waves, further maps and the result arrive through later calls. The methods share the
 * world, the field manager and the HUD pointer, which may be null if the HUD failed to load.
 * onExit() drops the world and the field.
 */
#include "ui/screens/battle/BattleScene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PallwickTouchDispatcher.h"
#include "app/QMCacheFileUtils.h"
#include "battle/BattleManager.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/BattleStageAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "battle/HeroBattleManager.h"
#include "battle/MonsterShowAttribute.h"
#include "battle/WorldBossPacketHandlers.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/MonsterShape.h"
#include "map/Scene.h"
#include "map/SceneHosts.h"
#include "map/Shape.h"
#include "net/NetPacket.h"
#include "net/packets/ArenaPackets.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/WorldBossPackets.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMSkillSubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/PopulaceAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/battle/BattleBeginLayer.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/CBattleTimePrisionLayer.h"
#include "ui/screens/battle/GlobalBossLayer.h"
#include "ui/screens/entry/LoadingLayer.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "unit/FashionPacketHandlers.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace Tessarine {

namespace battlescene_detail {

const char* const kIdleAction = "待机";
// GetSceneFileName() cuts this prefix off and PreloadSources() puts it back, so both must use the
// same text.
const char* const kSceneFolder = "scene/";
const unsigned int kRivalToastSeconds = 5;
// Kinds of the battle field.
const uint32_t kKindWorldBoss = 2;
// These kinds are compared with m_nBattleKind, which SetUpField() takes from the field manager and
// not from the packet.
const uint32_t kKindStage = 6;
const uint32_t kKindTimePrision = 8;
const uint32_t kKindNewbie = 9;
// The populace kind of a transfer door.
const NpcClassify kTransDoorClassify = static_cast<NpcClassify>(9);
// The figure of a fighter never answers a map tap.
const int32_t kFighterShapeFlag = kShapeNeverHit;
// Boss bars shown for a record's HpCount.
const uint32_t kMinBossBars = 1;
// onBattleUnitChanged() forces HpCount into this range: 0 becomes 1 bar and 9 becomes 5.
const uint32_t kMaxBossBars = 5;
// The slow motion of a win is read checked.
const float kMinEndTimeScale = 0.05f;
// With a ceiling of 1 the configured value can slow the end of the fight but not speed it up.
const float kMaxEndTimeScale = 1.0f;
// The scheduler counts this delay in scaled time, so 10 at the lowest scale of 0.05 lasts 200 real
// seconds.
const float kMaxScaleEnd = 10.0f;
// Effects the battle uses, queued while the battle loads.
const char* const kEffectImageKeys[] = {"BattleEffect/Hit0_i", "BattleEffect/Hit2_i",    "BattleEffect/Hit3_i",
                                        "BattleEffect/Dead_i", "BattleEffect/BossDead_i", "BattleEffect/Revive_i",
                                        "BattleEffect/BT_i"};
// These are configuration keys, not paths. PrepareLoadEffect() looks each one up; the values of
// the image keys above become textures, while these go into the file cache. A key with an empty
// value is skipped.
const char* const kEffectFileKeys[] = {"BattleEffect/Hit0", "BattleEffect/Hit2",     "BattleEffect/Hit3",
                                       "BattleEffect/Dead", "BattleEffect/BossDead", "BattleEffect/Revive",
                                       "BattleEffect/BT"};
// Queued only when the hero has at least one famous skill.
const char* const kFamousImageKeys[] = {"BattleEffect/FamousBg0_i", "BattleEffect/FamousBg1_i"};
const char* const kFamousFileKeys[] = {"BattleEffect/FamousBg0", "BattleEffect/FamousBg1"};

// A failed time() call returns -1, which becomes 0 here. SetBattlePhase() reads 0 as having no
// usable clock.
int64_t SystemSeconds() {
    const std::time_t now = std::time(nullptr);
    return now == static_cast<std::time_t>(-1) ? 0 : static_cast<int64_t>(now);
}

// SetBattlePhase() reads the time through this pointer, so a test can replace it. It is not null
// at any point, because setClockForTest() turns null back into the system clock.
CBattleScene::ClockFn g_Clock = &SystemSeconds;

AppDelegate* App() {
    return sharedAppDelegate();
}

// The hero is asked for anew each time and belongs to the application, not to the battle. The
// result is empty without an application or a lead hero, so callers test it first.
stl::shared_ptr<QMHeroUnit> TheHero() {
    AppDelegate* app = App();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Without an application the text is empty, which callers treat like a key that is not configured.
kdx_singlebyte::XString Config(const char* key) {
    AppDelegate* app = App();
    return app ? app->getConfig().FindAttribValueEx(key) : kdx_singlebyte::XString();
}

// A configured number within [low, high]; the fallback when absent, not a
// number or out of range.
float CheckedConfig(const char* key, float fallback, float low, float high) {
    const kdx_singlebyte::XString text = Config(key);
    if (text.IsEmpty()) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start of the text when it could read no number. It does accept
    // "nan", and a NaN would slip through both range comparisons because each of them is false, so
    // isfinite is tested before them.
    if (end == text.c_str() || !std::isfinite(value) || value < low || value > high) {
        cocos2d::CCLog("CBattleScene: \"%s\" = \"%s\" is not usable, %.2f is taken", key, text.c_str(), fallback);
        return fallback;
    }
    return static_cast<float>(value);
}

// This changes the speed of the whole scheduler, not just of this scene. Whoever lowers it must
// see that 1.0 comes back: EndSlowMotion() does so after a win, and onExit() does so when the
// scene is left earlier.
void SetTimeScale(float scale) {
    if (cocos2d::CCDirector::hasSharedDirector())
        cocos2d::CCDirector::sharedDirector()->getScheduler()->setTimeScale(scale);
}

void Toast(const char* text, unsigned int seconds) {
    TipInfoLayer::create(__language_translate_utf8(text), seconds, false);
}

void SendNull(unsigned short id) {
    NetPacket_Null packet(id);
    if (AppDelegate* app = App()) app->netSend(packet);
}

// A texture loaded in the background, or a data file put in the file cache.
void QueueImage(const kdx_singlebyte::XString& file) {
    if (!file.IsEmpty()) cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(file.c_str(), nullptr, nullptr);
}

// A missing cache or an empty name is passed over silently, since queuing is only a preparation
// and the battle goes on without it.
void QueueFile(const kdx_singlebyte::XString& file) {
    AppDelegate* app = App();
    QMCacheFileUtils* cache = app ? app->getFileCache() : nullptr;
    if (cache && !file.IsEmpty()) cache->cacheFile(file.c_str(), "rb");
}

// A fighter's figure in the role layer: its sprite, its shadow, never hit by
// a tap, bound both ways to its unit in the battle world.
ActionShape* MakeFighterFigure(SceneWithBattle* world, const stl::shared_ptr<QMUnit>& unit,
                               const kdx_singlebyte::XString& sprite, unsigned long long classId) {
    Layer* roles = world ? world->GetLayer(Scene::kRoleLayer) : nullptr;
    if (!roles || !unit) return nullptr;
    REF<Shape> made = Shape::makeShapeFromClassID(roles, classId);
    // The class id has to name a kind of ActionShape. For any other class the cast gives null, and
    // the new shape is dropped before it has entered the role layer.
    ActionShape* shape = dynamic_cast<ActionShape*>(made.get());
    if (!shape) return nullptr;
    // The layer's list takes a reference. The local one ends with this function, so the plain
    // pointer returned relies on the shape staying in a list like this one.
    roles->m_vShapes.push_back(made);
    if (!sprite.IsEmpty()) shape->set_SpriteFile(sprite, true);
    shape->SetShadow(world);
    shape->Flags |= kFighterShapeFlag;
    unit->SetActionShape(shape);
    // The figure gets its unit as a weak pointer, so this link does not keep the unit alive.
    shape->SetUnit(stl::weak_ptr<QMUnit>(unit));
    // DetachBattleWorld() compares this field with its own world to decide whether the hero still
    // has to be freed from the map.
    unit->scene = world;
    return shape;
}

// Null is allowed, so callers can pass on the result of MakeFighterFigure() without testing it.
void Idle(ActionShape* shape) {
    if (shape) shape->set_ActName(__language_translate_utf8(kIdleAction), true, true, 0);
}

// The fashion sprite of a profession, record 1 when none matches.
kdx_singlebyte::XString FashionSprite(uint32_t profession, uint32_t fashion) {
    // The first search is strict, so that a profession and fashion which do not match can be
    // logged. Only then does the second search accept the substitute record.
    const FashionAttribute* record = FindFashionRecord(profession, fashion, false);
    if (!record) {
        cocos2d::CCLog("load battle player err 时装不对 profession %d, fashion %d", static_cast<int>(profession),
                       static_cast<int>(fashion));
        record = FindFashionRecord(profession, fashion, true);
    }
    return record ? record->ActFile : kdx_singlebyte::XString();
}

BattleNpcAttribute* BattleNpcRecord(uint32_t id) {
    return AttributeContent::__LoadAttributeList__<BattleNpcAttribute>("db/BattleNpcAttribute.xml").FindAttribute(id);
}

}  // namespace battlescene_detail

namespace bsd = battlescene_detail;

const char* const CBattleScene::kMainLayout = "ui/config/battle/ui_config_battle_main.xml";
const char* const CBattleScene::kFuncLayout = "ui/config/ui_config_main_func.xml";
const char* const CBattleScene::kBeginLayout = "ui/config/battle/ui_config_battle_begin.xml";
const char* const CBattleScene::kTimePrisionLayout = "ui/config/battle/ui_config_battle_time_prision_layer.xml";
const char* const CBattleScene::kGlobalBossLayout = "ui/config/ui_config_global_boss_layer.xml";

// Passing null puts the system clock back, which a test should do when it ends, because the
// pointer is shared by all battles.
void CBattleScene::setClockForTest(ClockFn clock) {
    bsd::g_Clock = clock ? clock : &bsd::SystemSeconds;
}

// Nothing is loaded here. The layers, the world and the field stay empty until an Init() fills
// them, and m_bReady stays false until InitFinish().
CBattleScene::CBattleScene()
    : m_pMainLayer(nullptr), m_pFuncLayer(nullptr), m_pGlobalBossLayer(nullptr), m_pTimePrisionLayer(nullptr),
      m_pBeginLayer(nullptr), m_bByte(false), m_fMoveAngle(1.0f), m_pSceneRecord(nullptr), m_nBattleKind(0),
      m_fHalf(0.5f), m_bReady(false), m_bOver(false), m_bJJCWin(false), m_bPaused(false), m_bBanner(false),
      m_bWorldBoss(false), m_nBattleStartTime(0), m_ResultGuid() {
    // Leaving the battle never purges the textures by itself.
    skipPurgeOnExit = true;
    // rnOnNativeTouchEvent() answers with the part of an event that these flags contain.
    setTouchFlags(kTouchWord);
}

CBattleScene::~CBattleScene() {
    AppDelegate* app = bsd::App();
    // Another battle may have registered itself in the meantime, so only this scene's own
    // registration is cleared.
    if (app && app->getBattleScene() == this) app->setBattleScene(nullptr);
    // After onExit() the world is already gone and this does nothing. It matters for a scene whose
    // Init() failed: that one was never entered, so onExit() never ran for it.
    DetachBattleWorld();
    m_pBattleUnits = stl::shared_ptr<BattleUnitsManager>();
}

// ---- creation ----

namespace battlescene_detail {

// Common body of the create() calls. It returns an autoreleased scene, or null when Init() fails.
// A failed Init() may already have given the hero a controller and scheduled layers, so these are
// undone before the scene is released.
template <class Packet>
CBattleScene* CreateScene(const Packet& packet, const char* word, bool logged) {
    if (logged) cocos2d::CCLogDebug("BattleScene::create(%s) 1", word);
    CBattleScene* scene = new CBattleScene();
    if (scene->Init(packet)) {
        scene->autorelease();
        return scene;
    }
    if (logged) cocos2d::CCLogDebug("BattleScene::create(%s) 2", word);
    // The hero goes back to the town without the battle's controller.
    if (stl::shared_ptr<QMHeroUnit> hero = TheHero()) hero->controller = stl::shared_ptr<BattleManager>();
    // What the layers scheduled would keep them alive.
    scene->cleanup();
    // The scene still holds the one reference from new, as autorelease() was not reached. Giving
    // it up here lets the destructor detach the half-built world.
    scene->release();
    return nullptr;
}

}  // namespace battlescene_detail

CBattleScene* CBattleScene::create(const NetPacket_EnterBattleScene& packet) {
    return bsd::CreateScene(packet, "EnterBattleScene", true);
}

CBattleScene* CBattleScene::create(const NetPacket_EnterWroldBoss& packet) {
    return bsd::CreateScene(packet, "EnterWroldBoss", true);
}

CBattleScene* CBattleScene::create(const NetPacket_EnterJJC_NpcRival& packet) {
    return bsd::CreateScene(packet, "EnterJJC_NpcRival", true);
}

CBattleScene* CBattleScene::create(const NetPacket_EnterJJC_HeroRival& packet) {
    return bsd::CreateScene(packet, "EnterJJC_HeroRival", true);
}

CBattleScene* CBattleScene::create(const NetPacket_EnterPK_HeroRival& packet) {
    return bsd::CreateScene(packet, "EnterPK_HeroRival", false);
}

CBattleScene* CBattleScene::create(const NetPacket_EnterTimePrision& packet) {
    return bsd::CreateScene(packet, "EnterTimePrision", true);
}

// ---- Init ----

bool CBattleScene::LoadBattleWorld(const BattleSceneAttribute* record) {
    // The old map goes first, so that the hero gives up its figure and scene there before it gets
    // new ones. On entry there is no old map and this returns at once.
    DetachBattleWorld();
    REF<SceneWithBattle> world;
    world.CreateInstance();
    world->AttachScene(this);
    m_pBattleWorld = world;
    // The record names the map's file, "scene/" included.
    if (!m_pBattleWorld->InitBattle(record->BGScene)) {
        // After a failure m_pBattleWorld is null again, so later methods see no world rather than
        // one that is half loaded.
        DetachBattleWorld();
        return false;
    }
    // On the first load the scene is not running yet, and CBattleScene::onEnter() enters the world
    // later. When a further map is loaded in the middle of a battle, onEnter() does not come
    // again, so the world is entered here.
    if (isRunning()) m_pBattleWorld->onEnter();
    return true;
}

// Takes the map down. It is reached from LoadBattleWorld(), onExit() and the destructor, and a
// second call finds no world and returns.
void CBattleScene::DetachBattleWorld() {
    if (!m_pBattleWorld) return;
    if (stl::shared_ptr<QMHeroUnit> hero = bsd::TheHero()) {
        // The hero outlives the map: it keeps no figure or scene of it.
        if (hero->scene == m_pBattleWorld.get()) {
            // Both movements are stopped before the figure is cleared, so that neither goes on
            // driving the hero on a map that is being deleted.
            hero->battleMove.Stop();
            hero->move.Stop();
            hero->ClearShow();
            hero->scene = nullptr;
        }
    }
    // Counterpart of the onEnter() call in LoadBattleWorld(). It depends on isRunning(), which
    // CCNode::onExit() ends, so CBattleScene::onExit() has to call this method before it calls its
    // base class.
    if (isRunning()) m_pBattleWorld->onExit();
    m_pBattleWorld->DeleteAllUnit();
    m_pBattleWorld->DetachScene();
    m_pBattleWorld = nullptr;
}

// A world that already has a camera keeps it, so this may be called again after each map load.
void CBattleScene::EnsureCamera() {
    if (!m_pBattleWorld || m_pBattleWorld->get_Camera()) return;
    REF<Camera> camera;
    camera.CreateInstance(static_cast<Scene*>(m_pBattleWorld.get()));
    m_pBattleWorld->set_Camera(camera.get());
}

// Last step of each Init() that create() uses, run once the opponents stand. The hero is placed
// before the HUD reads its life and mana, and m_bReady is set only after all units are in place.
// It always returns true.
bool CBattleScene::InitFinish(unsigned int heroBattleId) {
    InitHero(heroBattleId, true);
    InitNpcs();
    if (m_pMainLayer) {
        m_pMainLayer->updateHeroHp();
        m_pMainLayer->updateHeroMp();
    }
    scheduleUpdate();
    m_bReady = true;
    EnsureCamera();
    return true;
}

namespace battlescene_detail {

const BattleSceneAttribute* SceneRecord(uint32_t id) {
    return AttributeContent::__LoadAttributeList__<BattleSceneAttribute>("db/BattleSceneAttribute.xml")
        .FindAttribute(id);
}

// The time prision table has its own record type, returned here as its base type, so that the rest
// of the scene can treat both kinds of map alike.
const BattleSceneAttribute* TimePrisionRecord(uint32_t id) {
    return AttributeContent::__LoadAttributeList__<TimePrisionSceneAttribute>("db/TimePrisionSceneAttribute.xml")
        .FindAttribute(id);
}

}  // namespace battlescene_detail

// Common first half of the entry Init() calls. The order matters: initField reads m_pBattleWorld
// and m_pSceneRecord, so it is a callback that runs after both are set, and CreateMainLayer()
// needs the kind that is read from the field after that. A false result makes create() discard the
// scene.
bool CBattleScene::SetUpField(MakeController makeController, const BattleSceneAttribute* record,
                              const stl::shared_ptr<BattleUnitsManager>& field, const std::function<bool()>& initField) {
    if (!cocos2d::CCScene::init()) return false;
    const stl::shared_ptr<QMHeroUnit> hero = bsd::TheHero();
    if (!hero) return false;
    // The controller is set before the map loads. If a later step fails, CreateScene() takes it
    // away from the hero again.
    hero->controller = makeController(hero.get());
    m_bOver = false;
    m_pSceneRecord = record;
    if (!m_pSceneRecord || !LoadBattleWorld(m_pSceneRecord)) return false;
    m_pBattleUnits = field;
    if (!field || !initField()) return false;
    m_nBattleKind = static_cast<uint32_t>(field->get_Kind());
    CreateMainLayer();
    return true;
}

// modelMade is the result of InitJJCRival(), so the rival already stands in the field when this
// runs. initData fills in its data and is not called when there is no rival to receive it. Each of
// the two failures shows its own message.
bool CBattleScene::InitRival(bool modelMade, const std::function<bool()>& initData) {
    if (!modelMade) {
        bsd::Toast("创建敌人模型错误", bsd::kRivalToastSeconds);
        return false;
    }
    if (!initData()) {
        bsd::Toast("敌人数据错误", bsd::kRivalToastSeconds);
        return false;
    }
    return true;
}

bool CBattleScene::Init(const NetPacket_EnterBattleScene& packet) {
    const BattleStageDLevelAttribute* level =
        AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>("db/BattleStageDLevelAttribute.xml")
            .FindAttribute(packet.levelId);
    // The tutorial differs from a normal stage by its field manager. The kind that this manager
    // reports later decides on hidden monsters, the boss warning and the HUD's keys.
    const stl::shared_ptr<BattleUnitsManager> field =
        packet.tutorial ? BattleUnitsManager_Newbie::make() : BattleUnitsManager::make();
    m_bBanner = true;
    // The level is tested first, so an unknown level id fails before the controller, the map or
    // the HUD are touched.
    if (!level || !SetUpField(&HeroBattleManager_Normal::make, bsd::SceneRecord(packet.sceneId), field, [&] {
            return field->InitBattle(m_pBattleWorld.get(), level, m_pSceneRecord, packet.battleInstanceId);
        }))
        return false;
    if (m_pMainLayer) {
        if (packet.tutorial) m_pMainLayer->setNewbie();
        m_pMainLayer->reset();
    }
    // An incomplete first wave is only logged. The monsters already made stay, and the battle is
    // entered with them.
    if (!InitMonsters(packet.monsters)) cocos2d::CCLog("BattleScene: the first wave stopped at a monster it could not make");
    return InitFinish(packet.heroBattleId);
}

bool CBattleScene::Init(const NetPacket_EnterWroldBoss& packet) {
    const stl::shared_ptr<BattleUnitsManager_WorldBoss> field = BattleUnitsManager_WorldBoss::make();
    m_bPaused = false;
    m_bBanner = false;
    // This has to be set before InitFinish(), because InitHero() looks for the hero's shells only
    // when it is true.
    m_bWorldBoss = true;
    if (!SetUpField(&HeroBattleManager_Boss::make, bsd::SceneRecord(packet.battleSceneId), field, [&] {
            return field->InitBattle(m_pBattleWorld.get(), nullptr, m_pSceneRecord, packet.battleInstanceId);
        }))
        return false;
    if (m_pMainLayer) {
        // The panel is made before InitFinish() on purpose: InitHero() shows the pet only when no
        // such panel exists.
        m_pGlobalBossLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<GlobalBossLayer>(
            kGlobalBossLayout, m_pMainLayer);
        m_pMainLayer->initDataByBattleClassify(static_cast<int>(bsd::kKindWorldBoss));
        m_pMainLayer->initAutoSortBtnState();
    }
    // Unlike a wave that stops early, a boss that cannot be made ends the entry, since it is the
    // only opponent placed here.
    if (!InitWorldBoss(packet.bossRecordId, cocos2d::CCPoint(static_cast<float>(packet.bossX),
                                                       static_cast<float>(packet.bossY))))
        return false;
    if (!InitFinish(packet.heroBattleId)) return false;
    if (m_pMainLayer) {
        if (stl::shared_ptr<QMHeroUnit> hero = bsd::TheHero()) {
            // The hero waits as a ghost before it may enter the fight.
            hero->SetLife(0);
            hero->SetMana(0);
        }
        // InitFinish() has already filled the HUD with the hero's earlier values, so life and mana
        // are shown again after being set to 0.
        m_pMainLayer->updateHeroHp();
        m_pMainLayer->updateHeroMp();
        if (m_pGlobalBossLayer) m_pGlobalBossLayer->OnHeroDead(kWorldBossEntryWaitMs);
    }
    return true;
}

bool CBattleScene::Init(const NetPacket_EnterJJC_NpcRival& packet) {
    const stl::shared_ptr<BattleUnitsManager_JJC> field = BattleUnitsManager_JJC::make();
    m_bBanner = true;
    if (!SetUpField(&HeroBattleManager_JJC::make, bsd::SceneRecord(packet.battleSceneId), field, [&] {
            return field->InitBattle(m_pBattleWorld.get(), m_pSceneRecord, packet.battleInstanceId);
        }))
        return false;
    // An empty name makes InitJJCRival() read the id as a battle NPC record, and -1 makes it draw
    // a free battle id from the field.
    if (!InitRival(InitJJCRival(packet.rivalRecordId, kdx_singlebyte::XString(), 0, -1),
                   [&] { return field->InitNpcRival(packet); }))
        return false;
    return InitFinish(packet.heroBattleId);
}

bool CBattleScene::Init(const NetPacket_EnterJJC_HeroRival& packet) {
    const stl::shared_ptr<BattleUnitsManager_JJC> field = BattleUnitsManager_JJC::make();
    m_bBanner = true;
    if (!SetUpField(&HeroBattleManager_JJC::make, bsd::SceneRecord(packet.battleSceneId), field, [&] {
            return field->InitBattle(m_pBattleWorld.get(), m_pSceneRecord, packet.battleInstanceId);
        }))
        return false;
    // With a name given, the first number is a profession and not a record id, and the fashion id
    // chooses the sprite.
    if (!InitRival(InitJJCRival(packet.rivalProfession, packet.rivalName, packet.rivalFashionId, -1),
                   [&] { return field->InitHeroRival(packet); }))
        return false;
    return InitFinish(packet.heroBattleId);
}

bool CBattleScene::Init(const NetPacket_EnterPK_HeroRival& packet) {
    const stl::shared_ptr<BattleUnitsManager_PK> field = BattleUnitsManager_PK::make();
    m_bBanner = true;
    if (!SetUpField(&HeroBattleManager_PK::make, bsd::SceneRecord(packet.battleSceneId), field, [&] {
            return field->InitBattle(m_pBattleWorld.get(), m_pSceneRecord, packet.battleInstanceId);
        }))
        return false;
    // The rival of a duel keeps the battle id from the packet instead of drawing a free one. The
    // model must also be made before the loop below, which finds the rival's controller only once
    // it is in the opponents' map.
    const bool modelMade = InitJJCRival(packet.rivalProfession, packet.rivalName, packet.rivalFashionId,
                                        static_cast<int>(packet.rivalBattleId));
    if (!InitRival(modelMade, [&] {
            // The duel is fought by hand: no opponent fights on its own.
            for (const auto& entry : field->getBattleRoleMap(BattleUnitsManager::kOpponents))
                if (entry.second && entry.second->controller) entry.second->controller->OpenOrCloseAutoFight(false);
            return field->InitHeroRival(packet);
        }))
        return false;
    if (!InitFinish(packet.heroBattleId)) return false;
    // This comes after InitFinish(), because InitHero() puts the hero at the map's BornLocation.
    // The place given in the packet then replaces it.
    if (stl::shared_ptr<QMHeroUnit> hero = bsd::TheHero())
        hero->set_Location(cocos2d::CCPoint(static_cast<float>(packet.heroX), static_cast<float>(packet.heroY)),
                           true, true);
    return true;
}

bool CBattleScene::Init(const NetPacket_EnterTimePrision& packet) {
    const stl::shared_ptr<BattleUnitsManager_TimePrision> field = BattleUnitsManager_TimePrision::make();
    m_bBanner = true;
    if (!SetUpField(&HeroBattleManager_TimePrision::make, bsd::TimePrisionRecord(packet.sceneId), field, [&] {
            return field->InitBattle(m_pBattleWorld.get(), nullptr, m_pSceneRecord, packet.battleInstanceId);
        }))
        return false;
    // The floor panel is a child of the HUD, so it exists only together with the HUD.
    if (m_pMainLayer) {
        m_pTimePrisionLayer =
            UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CBattleTimePrisionLayer>(kTimePrisionLayout,
                                                                                            m_pMainLayer);
        m_pMainLayer->initDataByBattleClassify(static_cast<int>(bsd::kKindTimePrision));
        if (m_pTimePrisionLayer) m_pTimePrisionLayer->SetFloor(packet.floor);
    }
    if (!InitMonsters(packet.monsters)) cocos2d::CCLog("BattleScene: the first wave stopped at a monster it could not make");
    return InitFinish(packet.heroBattleId);
}

// Changes the map inside a battle that is already running. Unlike the other Init() calls it does
// not come from create(): the field manager, the HUD and the hero's controller are kept, and only
// the world and its units are replaced.
bool CBattleScene::Init(const NetPacket_EnterNextBattleScene& packet) {
    const BattleSceneAttribute* record = bsd::SceneRecord(packet.sceneId);
    if (!record || !m_pBattleUnits) return false;
    // The flag stays false if one of the steps below fails, so the battle counts as ready only
    // once the new map is complete.
    m_bReady = false;
    if (!LoadBattleWorld(record)) return false;
    // The record changes only after its map has loaded, and before InitHero(), which takes the
    // hero's starting place from it.
    m_pSceneRecord = record;
    EnsureCamera();
    // The field's areas and door are the new map's: it lets go of the old one.
    m_pBattleUnits->set_Scene(m_pBattleWorld.get());
    if (!m_pBattleUnits->InitNextScene(record)) return false;
    m_bOver = false;
    m_bBanner = false;
    if (!InitMonsters(packet.monsters)) cocos2d::CCLog("BattleScene: the next wave stopped at a monster it could not make");
    const stl::shared_ptr<QMHeroUnit> hero = bsd::TheHero();
    // With first set to false the hero keeps its battle id, its entry in the field and its
    // attributes. It only gets a new figure and a new place.
    InitHero(hero ? hero->battleId : 0, false);
    InitNpcs();
    if (m_pMainLayer) {
        m_pMainLayer->updateHeroHp();
        m_pMainLayer->updateHeroMp();
    }
    m_bReady = true;
    return true;
}

// Called at the end of SetUpField(), since it reads the scene record and the battle kind. A HUD
// that fails to load is logged but does not end the entry, which is why the other methods test
// m_pMainLayer before they use it.
void CBattleScene::CreateMainLayer() {
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    m_pMainLayer = ui->createLayerWithXmlByPath<CBattleMainLayer>(kMainLayout, this);
    if (!m_pMainLayer) {
        cocos2d::CCLog("BattleScene::init() failed: failed to create CMainGameLayer");
        return;
    }
    m_pMainLayer->setKeypadEnabled(true);
    layers[GLSLC_MainLayer] = m_pMainLayer;

    // The overlay is created without a parent and added by hand, so that it gets the next order
    // and tag after the HUD and lies above it.
    CMainGameFuncLayer* overlay = ui->createLayerWithXmlByPath<CMainGameFuncLayer>(kFuncLayout, nullptr);
    if (!overlay) {
        cocos2d::CCLog("BattleScene::init() failed: failed to create pSpFuncLayer");
    } else {
        addChild(overlay, m_pMainLayer->getZOrder() + 1, m_pMainLayer->getTag() + 1);
        m_pFuncLayer = overlay;
        layers[GLSLC_FuncLayer] = overlay;
    }
    m_pMainLayer->initSpSkills(m_pSceneRecord);
    const uint32_t kind = m_nBattleKind;
    // Stage (6), time prision (8) and newbie (9) battles turn the famous skill keys on, but only 6
    // and 9 turn on the life regain. Kind 8 thus gets true here and false below, and the world
    // boss (2) gets false for both.
    m_pMainLayer->updateSkillFamousKey(kind == bsd::kKindStage || kind == bsd::kKindTimePrision ||
                                       kind == bsd::kKindNewbie);
    m_pMainLayer->updateHpRegain(kind == bsd::kKindStage || kind == bsd::kKindNewbie);
}

// ---- units ----

bool CBattleScene::InitMonsters(const std::vector<MonsterFlash>& monsters) {
    if (!m_pBattleUnits || !m_pBattleWorld) return false;
    Layer* roles = m_pBattleWorld->GetLayer(Scene::kRoleLayer);
    for (const MonsterFlash& flash : monsters) {
        BattleNpcAttribute* record = bsd::BattleNpcRecord(flash.monsterId);
        stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
        // One bad entry ends the whole wave: the monsters before it stay in the field, and those
        // after it are not made. The callers log this and go on.
        if (!record || !npc->Initialize(record)) return false;
        const bool boss = record->Classify == NPC_Boss;
        if (boss && m_pMainLayer && (m_nBattleKind == bsd::kKindStage || m_nBattleKind == bsd::kKindNewbie))
            m_pMainLayer->ShowBossWarning();

        // No sprite is passed, so MakeFighterFigure() leaves the sprite file alone. The shape
        // learns which monster it shows from the record's Guid instead.
        ActionShape* shape =
            bsd::MakeFighterFigure(m_pBattleWorld.get(), npc, kdx_singlebyte::XString(), kMonsterShapeClassID);
        if (MonsterShape* monster = dynamic_cast<MonsterShape*>(shape)) monster->set_idMonster(record->Guid);
        if (shape) {
            shape->SetFaceLeftOrRight(true);
            // A record without "Scale" reads 0: the figure keeps its own scale.
            if (record->Scale > 0.0f) shape->set_Scale(record->Scale);
        }
        bsd::Idle(shape);

        // The unit carries the packet's battle id before it joins the field. Its attributes and
        // place follow, and the controller is started last, on a unit that is otherwise set up.
        npc->set_BattleID(flash.battleId);
        m_pBattleUnits->AddBattleRole(npc, BattleUnitsManager::kOpponents);
        npc->resetAtt();
        npc->set_Location(cocos2d::CCPoint(static_cast<float>(flash.x), static_cast<float>(flash.y)), true, false);
        if (npc->controller) npc->controller->Initialize(npc.get(), m_pBattleUnits, roles, m_bWorldBoss);

        // A boss reports its life to the large bar in the HUD through onBattleUnitChanged(), and
        // any other monster to the small bar on its figure through onMonsterAttChanged(). Each
        // unit is bound to just one of the two.
        if (boss) {
            npc->SetNameColor(kBossNameColor);
            npc->ShowNameLabel();
            npc->battleEvent += QMBattleUnit::BattleEvent::DelegateType(this, &CBattleScene::onBattleUnitChanged);
        } else {
            npc->ShowBlood();
            npc->battleEvent += QMBattleUnit::BattleEvent::DelegateType(this, &CBattleScene::onMonsterAttChanged);
        }
        // The tutorial reveals its monsters step by step.
        if (m_nBattleKind == bsd::kKindNewbie) npc->setVisible(false);
        // A default _GUID means that the record names no entry show. With a show, the monster
        // begins with life 0 and is handed to BattleShow_AddUnit().
        if (!(record->BShow == _GUID())) {
            npc->life = 0;
            npc->BattleShow_AddUnit(AttributeContent::__LoadAttributeList__<MonsterShowAttribute>(
                                        "db/MonsterShowAttribute.xml")
                                        .FindAttributeByGuid(record->BShow));
        }
        cocos2d::CCLogDebug("*** flash monster,monster=%s,pos=%d,%d", record->Name.c_str(), static_cast<int>(flash.x),
                       static_cast<int>(flash.y));
    }
    return true;
}

// Gives the hero a figure on the present map. first is true on entering the battle and false on
// each further map, where the steps that join the hero to the field are left out.
void CBattleScene::InitHero(unsigned int battleId, bool first) {
    const stl::shared_ptr<QMHeroUnit> hero = bsd::TheHero();
    if (!m_pBattleWorld || !hero) return;
    hero->move.Stop();
    // A hero without an attribute record counts as profession 0. The search below may then take
    // its substitute record, and without any record the figure simply gets no sprite file.
    const uint32_t profession = hero->attribute ? static_cast<uint32_t>(hero->attribute->Profession) : 0;
    const FashionAttribute* fashion = FindFashionRecord(profession, hero->fashionClassify, true);
    ActionShape* shape = bsd::MakeFighterFigure(m_pBattleWorld.get(), hero,
                                                fashion ? fashion->ActFile : kdx_singlebyte::XString(),
                                                kActionShapeClassID);
    hero->SetNameColor(kHeroNameColor);
    hero->ShowNameLabel();
    bsd::Idle(shape);
    if (!m_pGlobalBossLayer && m_pMainLayer && hero->carriedPet.lock()) m_pMainLayer->initPetShow();
    // Done once per battle. Repeating it on a further map would add the hero to the field again
    // and reset its attributes in the middle of the fight.
    if (first) {
        hero->set_BattleID(battleId);
        if (m_pBattleUnits) m_pBattleUnits->AddHero(hero);
        hero->resetAtt();
        if (hero->skillSubject) hero->skillSubject->InitBattleSkillVector();
    }
    if (m_pSceneRecord) hero->set_Location(m_pSceneRecord->BornLocation, true, true);
    if (hero->controller)
        hero->controller->Initialize(hero.get(), m_pBattleUnits, m_pBattleWorld->GetLayer(Scene::kRoleLayer), first);
    // The shells have two sides: the picture on the figure and the buff in the controller. Without
    // the subject the count is 0 and neither is set.
    if (m_bWorldBoss) {
        const stl::shared_ptr<QMGlobalBossSubject> boss = hero->QuerySubject<QMGlobalBossSubject>("GlobalBoss");
        const unsigned int shells = boss ? boss->GetShellCount() : 0;
        if (shells != 0) {
            ShowWorldBossShell(*hero, shells);
            if (hero->controller) SetWorldBossShellBuff(*hero->controller, hero->battleId, shells);
        }
    }
}

// id has two meanings: with a name it is the profession of a player's copy, and without one it is
// the id of a battle NPC record. A battleId of -1 asks for a free one.
bool CBattleScene::InitJJCRival(uint32_t id, const kdx_singlebyte::XString& name, uint32_t fashion, int battleId) {
    Layer* roles = m_pBattleWorld ? m_pBattleWorld->GetLayer(Scene::kRoleLayer) : nullptr;
    // The rival stands on the first point of the map's ps list, so a map without such points is
    // refused before anything is made.
    if (!m_pBattleUnits || !roles || m_pBattleWorld->ps.empty()) return false;
    stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
    kdx_singlebyte::XString sprite;
    if (!name.IsEmpty()) {
        // A player's copy: a record made here with the name.
        REF<BattleNpcAttribute> record;
        record.CreateInstance(_Ctor());
        record->Name = name;
        record->Classify = NPC_PlayerLike;
        if (!npc->Initialize(record.get())) return false;
        sprite = bsd::FashionSprite(id, fashion);
    } else {
        BattleNpcAttribute* record = bsd::BattleNpcRecord(id);
        if (!record || !npc->Initialize(record)) return false;
        sprite = record->Action;
    }
    ActionShape* shape = bsd::MakeFighterFigure(m_pBattleWorld.get(), npc, sprite, kActionShapeClassID);
    if (shape) shape->SetFaceLeftOrRight(true);
    npc->SetNameColor(kBossNameColor);
    npc->ShowNameLabel();
    bsd::Idle(shape);
    // Only -1 draws a new id on the opponents' side. Any other value is taken over as it is.
    npc->set_BattleID(battleId == -1 ? m_pBattleUnits->getNewBattleId(BattleUnitsManager::kOpponents)
                                     : static_cast<unsigned>(battleId));
    m_pBattleUnits->AddBattleRole(npc, BattleUnitsManager::kOpponents);
    npc->resetAtt();
    const TPoint<long>& at = m_pBattleWorld->ps.front();
    npc->set_Location(cocos2d::CCPoint(static_cast<float>(at.x), static_cast<float>(at.y)), true, false);
    if (npc->controller) npc->controller->Initialize(npc.get(), m_pBattleUnits, roles, false);
    // The rival uses the same handler as a boss, so its life appears in the HUD's boss bar.
    npc->battleEvent += QMBattleUnit::BattleEvent::DelegateType(this, &CBattleScene::onBattleUnitChanged);
    return true;
}

// Like InitJJCRival(), but the record is required and the place comes from the caller. The last
// argument of the controller's Initialize() is true here and false for a rival.
bool CBattleScene::InitWorldBoss(uint32_t id, const cocos2d::CCPoint& at) {
    Layer* roles = m_pBattleWorld ? m_pBattleWorld->GetLayer(Scene::kRoleLayer) : nullptr;
    BattleNpcAttribute* record = bsd::BattleNpcRecord(id);
    if (!m_pBattleUnits || !roles || !record) return false;
    stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
    if (!npc->Initialize(record)) return false;
    ActionShape* shape = bsd::MakeFighterFigure(m_pBattleWorld.get(), npc, record->Action, kActionShapeClassID);
    if (shape) shape->SetFaceLeftOrRight(true);
    npc->SetNameColor(kBossNameColor);
    npc->ShowNameLabel();
    bsd::Idle(shape);
    npc->set_BattleID(m_pBattleUnits->getNewBattleId(BattleUnitsManager::kOpponents));
    m_pBattleUnits->AddBattleRole(npc, BattleUnitsManager::kOpponents);
    npc->resetAtt();
    npc->set_Location(at, true, false);
    if (npc->controller) npc->controller->Initialize(npc.get(), m_pBattleUnits, roles, true);
    npc->battleEvent += QMBattleUnit::BattleEvent::DelegateType(this, &CBattleScene::onBattleUnitChanged);
    // The world-boss panel shows the boss when the fight begins.
    npc->setVisible(false);
    return true;
}

// Looks for the map's transfer door and gives it to the field manager. Only the first one found is
// used, and a map without a door is not an error.
bool CBattleScene::InitNpcs() {
    if (!m_pBattleWorld) return false;
    for (const auto& entry : m_pBattleWorld->m_Populaces) {
        const stl::shared_ptr<QMPopulaceUnit>& npc = entry.second;
        PopulaceAttribute* record = npc ? npc->GetPopulaceAttribute() : nullptr;
        if (!record || record->Classify != bsd::kTransDoorClassify) continue;
        if (m_pBattleUnits) m_pBattleUnits->set_TransDoor(npc);
        // The door stays invisible until ShowTransDoor() sets this back to 1.
        if (ActionShape* shape = npc->GetActionShape()) shape->set_Visible(0);
        break;
    }
    return true;
}

// Adds another player's fighter on the hero's side. The name, the skills, the battle id and the
// state come from the packet, while the AI and the speed come from the hero record of the same
// profession. An unknown profession is logged and refused.
bool CBattleScene::CreateOtherPlayer(const NetPacket_LoadBattlePlayer& packet) {
    if (!m_pBattleWorld || !m_pBattleUnits) return false;
    const HeroAttribute* hero = nullptr;
    for (const HeroAttribute* record :
         AttributeContent::__LoadAttributeList__<HeroAttribute>("db/HeroAttribute.xml").records) {
        if (record && static_cast<uint32_t>(record->Profession) == packet.profession) {
            hero = record;
            break;
        }
    }
    if (!hero) {
        cocos2d::CCLog("load battle player err 职业不对 profession %d", static_cast<int>(packet.profession));
        return false;
    }
    const kdx_singlebyte::XString sprite = bsd::FashionSprite(packet.profession, packet.fashionId);
    REF<BattleNpcAttribute> record;
    record.CreateInstance(_Ctor());
    record->Name = packet.roleName;
    record->Classify = NPC_PlayerLike;
    record->AI = hero->AI;
    record->BD.MoveSpeed = hero->BD.MoveSpeed;
    stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
    if (!npc->Initialize(record.get())) return false;
    // The skills are added before the controller is initialized further down.
    for (unsigned int slot = 0; slot < NetPacket_LoadBattlePlayer::c_KeySkillCount; ++slot)
        npc->AddSkill(slot, packet.keySkillIds[slot], 0);

    ActionShape* shape = bsd::MakeFighterFigure(m_pBattleWorld.get(), npc, sprite, kActionShapeClassID);
    if (shape) shape->PrepareFile(1);
    npc->SetNameColor(kPlayerNameColor);
    npc->ShowNameLabel();
    npc->set_BattleID(packet.battleId);
    m_pBattleUnits->AddBattleRole(npc, BattleUnitsManager::kHeroSide);
    bsd::Idle(shape);
    npc->resetAtt();
    // Life 1 only marks the player as alive here. The dead bit below sets it back to 0.
    npc->life = 1;
    const stl::shared_ptr<QMHeroUnit> lead = bsd::TheHero();
    // The newcomer appears where the lead hero stands, or at the origin when there is no lead
    // hero.
    npc->set_Location(lead ? lead->battlePos : cocos2d::CCPoint(), true, false);
    if (npc->controller)
        npc->controller->Initialize(npc.get(), m_pBattleUnits, m_pBattleWorld->GetLayer(Scene::kRoleLayer), false);
    if (packet.stateBits & NetPacket_LoadBattlePlayer::c_StateDead) {
        npc->life = 0;
        if (shape) shape->SetGray(true);
    }
    // The two state bits are independent, so a dead player may also be shown with a shell. Only
    // the picture is added here, whereas InitHero() also sets the buff.
    if (packet.stateBits & NetPacket_LoadBattlePlayer::c_StateShielded) ShowWorldBossShell(*npc, 1);
    return true;
}

// The unit is listed in two places, the field manager and the world, and must leave both. Either
// call is left out if its owner is already gone.
void CBattleScene::DelPlayer(unsigned int battleId) {
    if (m_pBattleUnits) m_pBattleUnits->RemovePlayer(battleId);
    if (m_pBattleWorld) m_pBattleWorld->DeleteUnit(battleId);
}

// Shows a boss's or a rival's life in the HUD. Events other than a life change are ignored. The
// bar is set up for the reporting unit on every call, so it always belongs to the unit whose life
// changed last.
void CBattleScene::onBattleUnitChanged(QMBattleUnit* unit, BattleUnitEvent event, int value) {
    if (event != BUE_LifeChanged || !m_pMainLayer || !unit) return;
    const QMBattleNpc* npc = dynamic_cast<const QMBattleNpc*>(unit);
    const BattleNpcAttribute* record = npc ? npc->GetNpcAttribute() : nullptr;
    uint32_t bars = record ? record->HpCount : bsd::kMinBossBars;
    if (bars < bsd::kMinBossBars) bars = bsd::kMinBossBars;
    if (bars > bsd::kMaxBossBars) bars = bsd::kMaxBossBars;
    // Data 1 with buffs serves as the full life. A value of 0 or less has no meaningful share per
    // bar, so the HUD is left as it was.
    const int maxLife = unit->GetBattleDataWithBuff(1);
    if (maxLife <= 0) return;
    // A boss with less life than bars still shows one point per bar.
    int perBar = maxLife / static_cast<int>(bars);
    // A life of 1000 in 4 bars gives 250 points per bar. A life of 3 in 5 bars gives 0 by integer
    // division and is raised to 1.
    if (perBar < 1) perBar = 1;
    // The bar's head is a picture: the record's battle head (a name names none).
    const kdx_singlebyte::XString head = record ? record->HeadIcon2 : kdx_singlebyte::XString();
    m_pMainLayer->initBossShow(unit->battleId, head, static_cast<int>(unit->life), perBar);
    m_pMainLayer->onHpBarChanged(static_cast<int>(unit->life), value);
}

void CBattleScene::onMonsterAttChanged(QMBattleUnit* unit, BattleUnitEvent event, int) {
    if (event != BUE_LifeChanged || !unit) return;
    unit->RefreshBlood(static_cast<int>(unit->life), unit->GetBattleDataWithBuff(1));
}

// Reveals the monsters that InitMonsters() hid for the tutorial. Step 2 shows only the opponent
// with battle id 1, and every other step shows all who are alive. The result tells whether
// anything was shown.
bool CBattleScene::FlushNewbieMonster(int step) {
    if (!m_pBattleUnits) return false;
    const BattleUnitsManager::RoleMap& opponents = m_pBattleUnits->getBattleRoleMap(BattleUnitsManager::kOpponents);
    if (step == 2) {
        const stl::shared_ptr<QMBattleUnit> first = m_pBattleUnits->FindBattleUnit(1, BattleUnitsManager::kOpponents);
        if (!first || first->IsDead()) return false;
        first->setVisible(true);
        return true;
    }
    bool shown = false;
    for (const auto& entry : opponents) {
        if (!entry.second || entry.second->IsDead()) continue;
        entry.second->setVisible(true);
        shown = true;
    }
    return shown;
}

// ---- preloading and entry ----

kdx_singlebyte::XString CBattleScene::GetSceneFileName() const {
    if (!m_pBattleWorld) return kdx_singlebyte::XString();
    const kdx_singlebyte::XString& path = m_pBattleWorld->m_strSceneFile;
    const size_t prefix = std::strlen(bsd::kSceneFolder);
    // "scene/a.xml" gives "a.xml". A path without the prefix is returned unchanged.
    if (std::strncmp(path.c_str(), bsd::kSceneFolder, prefix) == 0) return kdx_singlebyte::XString(path.c_str() + prefix);
    return path;
}

void CBattleScene::PreloadSources() {
    AppDelegate* app = bsd::App();
    if (app && app->getMainScene()) AppDelegate::getSceneHooks()->setMainSceneBattleMark(app->getMainScene(), true);
    kdx_singlebyte::XString path(bsd::kSceneFolder);
    path += GetSceneFileName();
    Scene::PrepareLoadScene(path);
    // Refs holds XML text. Its "Refs" node is used if there is one, otherwise the whole document.
    // Text that does not parse is skipped, and only the map itself is prepared.
    if (m_pSceneRecord && !m_pSceneRecord->Refs.IsEmpty()) {
        kdx_singlebyte::XmlParse doc;
        if (doc.Parse(m_pSceneRecord->Refs.c_str(), static_cast<unsigned long>(-1))) {
            const kdx_singlebyte::XmlNode* refs = doc.FindFirstNode("Refs");
            Scene::PrepareLoadSceneFromXml(refs ? *refs : doc);
        }
    }
}

void CBattleScene::PreloadBattleSource() {
    if (m_pBattleUnits) m_pBattleUnits->PreloadAllUnitSource();
}

// Queues the files of the common effects and, if needed, those of the famous skills. The images
// load in the background without a callback, so nothing here waits for them.
void CBattleScene::PrepareLoadEffect() {
    for (const char* key : bsd::kEffectImageKeys) bsd::QueueImage(bsd::Config(key));
    for (const char* key : bsd::kEffectFileKeys) bsd::QueueFile(bsd::Config(key));
    const stl::shared_ptr<QMHeroUnit> hero = bsd::TheHero();
    if (!hero || !hero->skillSubject) return;
    bool famous = false;
    // One filled slot is enough, because the files queued below are the same for every famous
    // skill.
    for (unsigned int slot = 0; slot < QMSkillSubject::c_FamousSlots; ++slot)
        if (hero->skillSubject->GetFamousSkill(slot)) famous = true;
    // The famous persons' own images come with their banner.
    if (!famous) return;
    for (const char* key : bsd::kFamousImageKeys) bsd::QueueImage(bsd::Config(key));
    for (const char* key : bsd::kFamousFileKeys) bsd::QueueFile(bsd::Config(key));
}

void CBattleScene::onEnter() {
    TipInfoLayer::closeTip();
    CommonScene::onEnter();
    if (m_pBattleWorld) m_pBattleWorld->onEnter();
    AppDelegate* app = bsd::App();
    if (app) app->setBattleScene(this);
    // The cast gives null when there is no native dispatcher or it is of another class. The
    // sliding distance is then left alone.
    if (cocos2d::CCDirector::hasSharedDirector())
        if (cocos2d::PallwickTouchDispatcher* dispatcher = dynamic_cast<cocos2d::PallwickTouchDispatcher*>(
                cocos2d::CCDirector::sharedDirector()->getNativeTouchDispatcher()))
            dispatcher->setSlidingDistance(5.0f);
    PrepareLoadEffect();
    if (m_pBattleUnits) m_pBattleUnits->PreloadAllUnitSource();
    // In a world boss battle the HUD takes touches at once and the frames are not held back. In
    // all other battles SetBattlePhase(false) has to do both, so until then update() does nothing.
    if (m_pGlobalBossLayer || m_bWorldBoss) {
        if (m_pMainLayer)
            cocos2d::CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(
                m_pMainLayer, CBattleMainLayer::kTouchPriority, true);
    } else {
        // The battle waits for the server's first run phase.
        m_bPaused = true;
    }
    LoadingLayer::m_bRand = false;
    // ReInit() runs when the loading layer reports the end of loading. If the layer cannot be
    // created it runs at once, since otherwise the battle would not begin.
    LoadingLayer* loading = LoadingLayer::create(nullptr, 0, this);
    if (loading)
        loading->m_LoadedEvent += KDX::Delegate<bool(int&, int&)>(this, &CBattleScene::onEnterLoaded);
    else
        ReInit();
}

bool CBattleScene::onEnterLoaded(int&, int&) {
    ReInit();
    return true;
}

// Begins the battle once loading is over. It puts the movement values back and removes callbacks
// that may still be scheduled, so that the ready packet cannot go out twice.
void CBattleScene::ReInit() {
    updateSucCondition(0);
    if (AppDelegate* app = bsd::App()) app->StopPlayMusic();
    m_fMoveAngle = 1.0f;
    m_bByte = false;
    m_fHalf = 0.5f;
    unschedule(schedule_selector(CBattleScene::onContinueMove));
    unschedule(schedule_selector(CBattleScene::OnBattleStartCallback));
    if (m_pBattleUnits) m_pBattleUnits->OnEnterScene();
    // A world boss battle stops here: it plays no opening animation, shows no banner and does not
    // send the ready packet from this path.
    if (m_nBattleKind == bsd::kKindWorldBoss) return;
    const stl::shared_ptr<QMHeroUnit> hero = bsd::TheHero();
    // The opening animation plays only if the map names one and the stage has not been completed
    // before. If it starts, this method returns without the banner, and BattleBeginTimerStart()
    // must be called separately afterwards.
    if (m_pSceneRecord && !(m_pSceneRecord->Animate == _GUID()) && hero && hero->battleSchedule && m_pBattleUnits &&
        !hero->battleSchedule->IsBattleCompleted(m_pBattleUnits->GetBattleStageDLevelId()) && m_pMainLayer &&
        m_pMainLayer->PlayMissionAnimate(m_pSceneRecord->Animate, 0))
        return;
    BattleBeginTimerStart();
}

// Shows the banner and delays the ready packet by kBannerSeconds. Without a banner, because none
// is wanted or its layout failed, the packet goes out at once. The layer is not removed here;
// SetBattlePhase() does that.
void CBattleScene::BattleBeginTimerStart() {
    if (m_bBanner && !m_pBeginLayer)
        m_pBeginLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<BattleBeginLayer>(kBeginLayout, this);
    if (!m_pBeginLayer) {
        OnBattleStartCallback(0.0f);
        return;
    }
    if (AppDelegate* app = bsd::App()) app->PlayConfiguredSound("Sound/BattleBegin");
    m_pBeginLayer->doAction();
    scheduleOnce(schedule_selector(CBattleScene::OnBattleStartCallback), kBannerSeconds);
}

// This only reports that the client is ready. The frames stay held back until
// SetBattlePhase(false) is called.
void CBattleScene::OnBattleStartCallback(float) {
    bsd::SendNull(kReadyPacket);
}

// Sends the request for the next map, and does so only if this map has a door. The map itself
// changes later, in the Init() that takes NetPacket_EnterNextBattleScene.
void CBattleScene::GotoNextBattleScene() {
    if (!m_pBattleUnits || !m_pBattleUnits->get_TransDoor()) return;
    NetPacket_IntInt request(kNextScenePacket);
    request.n1 = 0;
    request.n2 = 0;
    if (AppDelegate* app = bsd::App()) app->netSend(request);
    if (m_pMainLayer) m_pMainLayer->ShowGotoNextAnime(false);
    m_pBattleUnits->SetMovingOn(false);
}

void CBattleScene::onContinueMove(float) {
    const stl::shared_ptr<QMHeroUnit> hero = bsd::TheHero();
    if (hero && hero->controller) hero->controller->HeroMove(m_fMoveAngle, true);
}

// Returns the bits of the event that this scene listens to. The position and the touch play no
// part.
unsigned int CBattleScene::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int type, cocos2d::CCTouch*) {
    return type & getTouchFlags();
}

// The pause stops the world and the field only. Callbacks scheduled on the scene, such as the one
// that sends the ready packet, still run.
void CBattleScene::update(float dt) {
    if (m_bPaused) return;
    if (m_pBattleWorld) m_pBattleWorld->update(dt);
    if (m_pBattleUnits) m_pBattleUnits->update(dt);
}

// ---- the course of the battle ----

void CBattleScene::SetBattlePhase(bool pause) {
    // A pause sets just this flag. Everything below belongs to starting or resuming.
    m_bPaused = pause;
    if (pause) return;
    if (m_pMainLayer) {
        const int limit = m_pBattleUnits ? m_pBattleUnits->GetTimeCondition() : 0;
        const int64_t now = bsd::g_Clock();
        // The counter is the time left. With a limit of 180, a start at 1000 and a clock of 1030
        // it is 180 + 1000 - 1030 = 150. The first start shows the full limit and notes the time,
        // and a clock of 0 also shows the full limit.
        int64_t counter = limit;
        if (m_nBattleStartTime != 0) {
            if (now != 0) counter = limit + m_nBattleStartTime - now;
        } else {
            m_nBattleStartTime = now;
        }
        m_pMainLayer->setBattleCounter(static_cast<int>(counter));
    }
    if (m_pBeginLayer) {
        m_pBeginLayer->removeFromParentAndCleanup(true);
        // Cleared because the layer may be gone after its removal. It also lets
        // BattleBeginTimerStart() create a new one.
        m_pBeginLayer = nullptr;
    }
    if (m_pMainLayer) m_pMainLayer->setPetDisapper();
    if (AppDelegate* app = bsd::App())
        if (m_pBattleWorld) app->PlayMusic(m_pBattleWorld->Music.c_str(), false);
    // From now on the HUD takes the touches through the engine's dispatcher.
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // InstallTouchDispatcherIfMissing() puts a native dispatcher back for the result and on
    // leaving the scene.
    director->setNativeTouchDispatcher(nullptr);
    if (m_pMainLayer)
        director->getTouchDispatcher()->addTargetedDelegate(m_pMainLayer, CBattleMainLayer::kTouchPriority, true);
}

// Opens the way to the next map. m_bOver is set even if there is no door, and the steps after it
// need one.
void CBattleScene::ShowTransDoor() {
    m_bOver = true;
    if (!m_pBattleUnits) return;
    const stl::shared_ptr<QMPopulaceUnit> door = m_pBattleUnits->get_TransDoor();
    if (!door) return;
    if (ActionShape* shape = door->GetActionShape()) shape->set_Visible(1);
    m_pBattleUnits->set_DoorOpenOrClose(true, false);
    if (m_pMainLayer) m_pMainLayer->ShowGotoNextAnime(true);
    m_pBattleUnits->SetMovingOn(true);
}

void CBattleScene::GoToNextArea(unsigned int index) {
    if (m_pMainLayer) m_pMainLayer->ShowGotoNextAnime(true);
    if (m_pBattleUnits) m_pBattleUnits->SetMovingOn(true);
    const stl::shared_ptr<QMHeroUnit> hero = bsd::TheHero();
    // Only a hero that is fighting automatically is sent on. A player who steers by hand sees the
    // hint and walks there.
    if (!hero || !hero->controller || !hero->controller->IsAutoFight() || !m_pBattleWorld) return;
    const std::vector<TPoint<long>>& areas = m_pBattleWorld->area;
    // Areas are counted from 1: index 1 means areas[0], and 0 or a number above the size is
    // refused.
    if (index < 1 || index > areas.size()) return;
    const TPoint<long>& at = areas[index - 1];
    // The goal lies 10 units to the right of the area's point, so (300, 200) becomes (310, 200).
    hero->controller->AddGoToNextAreaAI(cocos2d::CCPoint(static_cast<float>(at.x + 10), static_cast<float>(at.y)));
}

// Ends the walk to the next area and adds the new wave. The field is told afterwards even if the
// wave stopped early, so that it can go on with the monsters that were made.
void CBattleScene::FlashNewMonsters(const NetPacket_FlashMonster& packet) {
    if (m_pMainLayer) m_pMainLayer->ShowGotoNextAnime(false);
    if (!m_pBattleUnits) return;
    m_pBattleUnits->SetMovingOn(false);
    if (!InitMonsters(packet.monsters)) cocos2d::CCLog("BattleScene: a wave stopped at a monster it could not make");
    m_pBattleUnits->DealAfterSynchFlashMonsters();
}

void CBattleScene::updateSucCondition(int value) {
    if (m_pMainLayer && m_pBattleUnits) m_pMainLayer->setSucCondition(m_pBattleUnits->GetSucDescription(value));
    // In the tutorial a change during step 3 or 4 moves on to step 5 and reveals the monsters. The
    // step is set first, so a further call finds 5 and does not repeat this.
    if (m_pMainLayer && (m_pMainLayer->getNewbieStep() == 3 || m_pMainLayer->getNewbieStep() == 4)) {
        m_pMainLayer->setNewbieStep(5);
        m_pMainLayer->FlushNewbieMonster();
    }
}

void CBattleScene::InstallTouchDispatcherIfMissing() {
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // A dispatcher that is already installed is kept along with its settings, so this may be
    // called at any time.
    if (!director->getNativeTouchDispatcher())
        director->setNativeTouchDispatcher(cocos2d::PallwickTouchDispatcher::create());
}

// Ends a won stage. The result layers are prepared at once but shown only after the slow motion,
// when one of the two delayed callbacks calls EndSlowMotion().
void CBattleScene::ShowCompleteResult(const NetPacket_BattleCompleteResult& packet) {
    if (AppDelegate* app = bsd::App()) app->PurgeCachedData();
    InstallTouchDispatcherIfMissing();
    m_bOver = true;
    const float scale = bsd::CheckedConfig("Battle/EndTimeScale", kDefaultEndTimeScale, bsd::kMinEndTimeScale,
                                           bsd::kMaxEndTimeScale);
    // The delay runs in the slowed time set below: 2 seconds at a scale of 0.5 take 4 real
    // seconds.
    const float delay = bsd::CheckedConfig("Battle/ScaleEnd", kDefaultScaleEnd, 0.0f, bsd::kMaxScaleEnd);
    // The fight plays on in slow motion.
    bsd::SetTimeScale(scale);
    if (m_pBattleUnits) m_pBattleUnits->set_DoorOpenOrClose(true, true);
    if (m_pMainLayer) {
        m_pMainLayer->setResultLayer(packet);
        m_pMainLayer->setTreasureBoxLayer();
        m_pMainLayer->setCustomCoin(packet.customCoin1, packet.customCoin2);
    }
    const stl::shared_ptr<QMHeroUnit> hero = bsd::TheHero();
    // True only if the map names a closing animation and the stage had not been completed before
    // this win. If any part is missing, the result follows without an animation.
    const bool firstClear = m_pSceneRecord && !(m_pSceneRecord->CAnimate == _GUID()) && hero && hero->battleSchedule &&
                            m_pBattleUnits &&
                            !hero->battleSchedule->IsBattleCompleted(m_pBattleUnits->GetBattleStageDLevelId());
    if (firstClear) {
        // A scheduled callback receives only the elapsed time, so the animation's id waits in this
        // member.
        m_ResultGuid = m_pSceneRecord->CAnimate;
        scheduleOnce(schedule_selector(CBattleScene::showCompleteResultDelayAnimate), delay);
    } else {
        scheduleOnce(schedule_selector(CBattleScene::showCompleteResultDelay), delay);
    }
}

// Normal speed returns before the result is shown, so that the dialog's own animation does not run
// slowed. A default _GUID means there is no closing animation.
void CBattleScene::EndSlowMotion(const _GUID& result) {
    bsd::SetTimeScale(1.0f);
    if (m_pMainLayer) m_pMainLayer->showResultLayer(result);
}

void CBattleScene::showCompleteResultDelay(float) {
    EndSlowMotion(_GUID());
}

void CBattleScene::showCompleteResultDelayAnimate(float) {
    EndSlowMotion(m_ResultGuid);
}

// The arena result is shown at once, without slow motion or a closing animation. The outcome is
// stored before the HUD is tested, so it is known even without a HUD.
void CBattleScene::ShowJJCCompleteResult(const NetPacket_JJCBattleCompleteResult& packet) {
    InstallTouchDispatcherIfMissing();
    m_bOver = true;
    const bool win = packet.win != 0;
    if (m_pBattleUnits) m_pBattleUnits->set_DoorOpenOrClose(win, true);
    m_bJJCWin = win;
    if (!m_pMainLayer) return;
    m_pMainLayer->setJJCResultLayer(packet);
    m_pMainLayer->setTreasureBoxLayer();
    m_pMainLayer->showResultLayer(_GUID());
    m_pMainLayer->setCustomCoin(packet.customCoin, 0);
}

void CBattleScene::ShowResultAward(const NetPacket_ResultAward& packet) {
    if (m_pMainLayer) m_pMainLayer->showResultAward(packet);
}

void CBattleScene::ShowFailed() {
    m_bOver = true;
    if (m_pBattleUnits) m_pBattleUnits->set_DoorOpenOrClose(false, true);
    MessageLayer* box =
        MessageLayer::create(__language_translate_utf8("超过限定时间，战斗失败"), MessageLayer::kResultFirst, nullptr);
    // If the box cannot be created, its answer is given directly, so that the battle is still
    // left.
    if (!box) {
        onFailedBoxClosed(MessageLayer::kResultFirst);
        return;
    }
    box->setBtnText(1, __language_translate_utf8("确定"));
    box->setMessageCallback(this, static_cast<MessageLayer::SEL_MessageCallback>(&CBattleScene::onFailedBoxClosed));
}

void CBattleScene::onFailedBoxClosed(unsigned int) {
    // Whatever closed the box, the battle is left and the advice follows.
    if (m_pBattleUnits) m_pBattleUnits->LeaveBattle();
    AppDelegate* app = bsd::App();
    if (app) AppDelegate::getSceneHooks()->openBattleFailLayer(app->getMainGameLayer());
}

// ---- connection and exit ----

void CBattleScene::onNetEvent(int kind, int code) {
    // The battle is not resumed by the client: the server's packets go on.
    MainGameScene::AnswerGameConnectionEvent(kind, code);
}

// Leaves the battle in a fixed order: first the callbacks stop, then the hero, the world and the
// field are released, and only then does the base class run. The callbacks must go first because
// they use what is released after them.
void CBattleScene::onExit() {
    unscheduleUpdate();
    unschedule(schedule_selector(CBattleScene::onContinueMove));
    unschedule(schedule_selector(CBattleScene::OnBattleStartCallback));
    unschedule(schedule_selector(CBattleScene::showCompleteResultDelay));
    unschedule(schedule_selector(CBattleScene::showCompleteResultDelayAnimate));
    // Every way out of the battle ends the slow motion of a win.
    bsd::SetTimeScale(1.0f);
    // The hero lives on after the battle, so its movement is ended here and not left to the
    // world's removal.
    if (stl::shared_ptr<QMHeroUnit> hero = bsd::TheHero()) {
        hero->battleMove.Stop();
        hero->moving = false;
    }
    // This must stay before CommonScene::onExit(), because the world's own onExit() is called only
    // while the scene still counts as running.
    DetachBattleWorld();
    m_pBattleUnits = stl::shared_ptr<BattleUnitsManager>();
    // SetBattlePhase() removed the native dispatcher during the fight, and the scene that follows
    // should find one again.
    InstallTouchDispatcherIfMissing();
    // The engine's dispatcher holds a reference to its delegates, so the HUD would stay alive and
    // go on taking touches if it were left registered.
    if (m_pMainLayer) cocos2d::CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(m_pMainLayer);
    CommonScene::onExit();
    m_bReady = false;
    AppDelegate* app = bsd::App();
    if (app && app->getBattleScene() == this) app->setBattleScene(nullptr);
    // The hook runs last, when this battle is no longer registered with the application.
    if (app) AppDelegate::getSceneHooks()->onBattleSceneExit(app->getMainGameLayer());
}

}  // namespace Tessarine
