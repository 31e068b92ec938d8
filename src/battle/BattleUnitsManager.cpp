/*
 * Runs a battle field: two maps of units keyed by battle id, index 0 for the opponents and index 1
 * for the hero's side, plus the rules of the current scene. A field comes from make, gets its
 * records from InitBattle and is then driven by update, which steps the units, drops finished
 * opponents and checks whether the hero has reached the next area. News about one unit, such as a
 * skill, buff or death, is matched by id and passed to that unit's controller. The world boss,
 * arena, duel, time prison and tutorial fields are variants with their own kind and, for some,
 * their own way to enter, update or leave.
 */
#include "battle/BattleUnitsManager.h"

#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/Delegate.h"
#include "base/KdxHelper.h"
#include "base/RandomSource.h"
#include "base/TPoint.h"
#include "battle/BattleData.h"
#include "battle/BattleManager.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/BattlePassCondition.h"
#include "battle/BattleStageAttribute.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCCacheFileUtils.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCTextureCache.h"
#include "map/ActionShape.h"
#include "map/CCHSLPretreatment.h"
#include "map/SceneHosts.h"
#include "net/NetPacket.h"
#include "net/packets/ArenaPackets.h"
#include "net/packets/CombatPackets.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/RoleAttribute.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace Tessarine {

namespace battleunitsmanager_detail {

// These texts are source strings: each one goes through __language_translate_utf8 where it is
// used, so a changed wording here also changes what is looked up.
const char* const kAskToLeave = "战斗尚未结束\n确定要离开吗？";
const char* const kAskToSurrender = "战斗尚未结束，现在离开将视为认输，确定要离开吗？";
// Warns that coming back starts the ghost time again, which is what
// BattleUnitsManager_WorldBoss::OnEnterScene does while the boss status is 1.
const char* const kAskToLeaveBoss = "战斗尚未结束，再进时将从幽灵状态开始计时，确定要离开吗？";
const char* const kConfirm = "确定";
const char* const kCancel = "取消";
// An action name for set_ActName, not a text for a message box.
const char* const kIdle = "待机";
const unsigned kNpcTableBuckets = 100;

// Units of a party held for a walk that may call back into the field.
std::vector<stl::shared_ptr<QMBattleUnit>> UnitsOf(const BattleUnitsManager::RoleMap& roles) {
    // The copy holds a shared_ptr to each unit, so a unit erased from the map during the walk
    // stays alive until the walk ends, and changes to the map do not disturb the loop.
    std::vector<stl::shared_ptr<QMBattleUnit>> units;
    units.reserve(roles.size());
    // Empty entries are dropped here, which is why the callers use each unit without testing it.
    for (const BattleUnitsManager::RoleMap::value_type& entry : roles)
        if (entry.second) units.push_back(entry.second);
    return units;
}

// The first unit met in party 0 as a battle NPC; empty when party 0 is empty
// or that unit is another kind.
stl::shared_ptr<QMBattleNpc> FirstNpc(const BattleUnitsManager::RoleMap& roles) {
    if (roles.empty()) return stl::shared_ptr<QMBattleNpc>();
    // With several units in the map, which one comes first is up to the map's own order, so the
    // result is only predictable when the party holds a single unit. The cast gives an empty
    // pointer for another kind of unit.
    return stl::dynamic_pointer_cast<QMBattleNpc>(roles.begin()->second);
}

// A file of a record warmed: "png" textures load (recoloured when asked),
// anything else goes to the file cache.
void PreloadFile(const kdx_singlebyte::XString& path, cocos2d::CCImagePretreatment* pretreatment) {
    if (path.IsEmpty()) return;
    const char* text = path.c_str();
    const char* dot = std::strrchr(text, '.');
    // The test is case-sensitive and looks at the last dot only: "a/b.png" goes to the texture
    // cache, while "a/b.PNG" or a name without a dot goes to the file cache.
    if (dot && std::strcmp(dot + 1, "png") == 0) {
        // The load runs in the background with no callback, so nothing here waits for the texture
        // or learns whether it loaded.
        cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(text, pretreatment, nullptr, nullptr);
        return;
    }
    if (cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils())
        if (cocos2d::CCCacheFileUtils* cache = files->getCacheFileUtils()) cache->cacheFile(text, "rb");
}

// The rival from another player's hero: the first hero record of the
// profession lends AI, body and head icon; the stats and name are the
// packet's; the skills come in triples (slot, skill, attached skill).
bool BuildHeroRival(QMBattleNpc& rival, unsigned profession, const unsigned int (&stats)[JJCRivalStat_Count],
                    const kdx_singlebyte::XString& name, const std::vector<unsigned int>& skills) {
    _AttributeList<HeroAttribute>& heroes =
        AttributeContent::__LoadAttributeList__<HeroAttribute>("db/HeroAttribute.xml");
    const HeroAttribute* hero = nullptr;
    for (const REF<HeroAttribute>& candidate : heroes.records) {
        if (candidate && static_cast<unsigned>(candidate->Profession) == profession) {
            hero = candidate.get();
            break;
        }
    }
    if (!hero) {
        cocos2d::CCLog("BattleUnitsManager: no hero record of profession %u for the rival", profession);
        return false;
    }
    REF<BattleNpcAttribute> record;
    record.CreateInstance();
    // Packet stats count from 0 and pairs from 1, so stats[0] fills Pair(1) and stats[4] fills
    // Pair(5). A number for which Pair returns null is skipped.
    for (int i = 0; i < JJCRivalStat_Count; ++i)
        if (TPoint<long>* pair = record->BD.Pair(i + 1)) *pair = TPoint<long>(static_cast<long>(stats[i]), 0);
    record->AI = hero->AI;
    record->BR = hero->BR;
    record->BH = hero->BH;
    record->HeadIcon = hero->HeadIcon;
    record->HpCount = 0;
    record->Name = name;
    if (!rival.ReInitByAtt(record.get())) return false;
    // Writing the bound as i + 3 <= size() keeps a short list harmless, since size() - 3 would
    // wrap around for fewer than three numbers. A list of 7 gives two triples, at 0 and 3, and the
    // seventh number is ignored.
    for (size_t i = 0; i + 3 <= skills.size(); i += 3) rival.AddSkill(skills[i], skills[i + 1], skills[i + 2]);
    return true;
}

// The hero's world-boss subject, or empty.
stl::shared_ptr<QMGlobalBossSubject> BossSubjectOf(const stl::shared_ptr<QMHeroUnit>& hero) {
    if (!hero) return stl::shared_ptr<QMGlobalBossSubject>();
    return hero->QuerySubject<QMGlobalBossSubject>("GlobalBoss");
}

}  // namespace battleunitsmanager_detail

// ---- creation ----

stl::shared_ptr<BattleUnitsManager> BattleUnitsManager::make() {
    stl::shared_ptr<BattleUnitsManager> field = stl::shared_ptr<BattleUnitsManager>::make();
    // Hands the field its own shared_ptr, which a constructor cannot obtain. Triggers later
    // receive the field through get_Battle, so this has to happen before the field is used.
    field->__set_Battle(field);
    field->m_nKind = BFK_Stage;
    return field;
}

// A negative area timer means that no area check is running; ArmSceneArea starts it. The empty
// brackets after m_bChestOpened set the whole array to false.
BattleUnitsManager::BattleUnitsManager()
    : freeChestsTaken(0),
      paidChestsTaken(0),
      m_fAreaTimer(-1.0f),
      m_pWaitingArea(nullptr),
      m_nReachedArea(0),
      m_nInstanceId(0),
      m_pStageLevel(nullptr),
      m_pSceneRecord(nullptr),
      m_bDoorOpen(false),
      m_bBattleOver(false),
      m_bMovingOn(false),
      m_nKind(BFK_Stage),
      m_bChestOpened() {
    // Room is made up front so that the maps need not be rebuilt while the first units of a scene
    // arrive.
    m_Roles[0].reserve(battleunitsmanager_detail::kNpcTableBuckets);
    m_Roles[1].reserve(battleunitsmanager_detail::kNpcTableBuckets);
}

BattleUnitsManager::~BattleUnitsManager() {}

// Starts a battle with both sides empty, so units have to be added after this call and not before.
// The level may be null, as the arena and the duel pass it, and GetBattleStageDLevelId then
// answers 0.
bool BattleUnitsManager::InitBattle(SceneWithBattle* scene, const BattleStageDLevelAttribute* level,
                                    const BattleSceneAttribute* record, unsigned instanceId) {
    m_Roles[0].clear();
    m_Roles[1].clear();
    m_nInstanceId = instanceId;
    m_pScene = scene;
    m_pStageLevel = level;
    m_pSceneRecord = record;
    m_nReachedArea = 0;
    // Reads m_pSceneRecord, so it must come after the assignment above.
    ArmSceneArea();
    return true;
}

// The count replaces the stored number and is not added to it. It is stored even when the index is
// out of range; in that case no chest is marked as opened.
void BattleUnitsManager::OnChestAward(bool paid, int index, uint32_t count) {
    (paid ? paidChestsTaken : freeChestsTaken) = count;
    if (index >= 0 && index < kChestsPerKind) m_bChestOpened[paid ? 1 : 0][index] = true;
}

// An index out of range answers false, and the range test comes first so that the array is not
// read outside its bounds.
bool BattleUnitsManager::IsChestOpened(bool paid, int index) const {
    return index >= 0 && index < kChestsPerKind && m_bChestOpened[paid ? 1 : 0][index];
}

void BattleUnitsManager::set_Scene(SceneWithBattle* scene) {
    m_pScene = scene;
}

// Moves on to another scene of the same battle: only the opponents are dropped, while the hero's
// side, the stage level and the chest state carry over. Area progress and the door and battle-over
// flags start afresh.
bool BattleUnitsManager::InitNextScene(const BattleSceneAttribute* scene) {
    m_Roles[0].clear();
    m_pSceneRecord = scene;
    m_nReachedArea = 0;
    ArmSceneArea();
    m_bDoorOpen = false;
    m_bBattleOver = false;
    return true;
}

// Starts waiting for the scene's first area trigger, or switches the check off when the scene has
// none. m_pWaitingArea is a plain pointer to an object the record holds, so the record has to keep
// that object for as long as it is waited for.
void BattleUnitsManager::ArmSceneArea() {
    if (m_pSceneRecord && m_pSceneRecord->SceneArea0) {
        m_pWaitingArea = m_pSceneRecord->SceneArea0.get();
        m_fAreaTimer = kAreaCheckInterval;
    } else {
        m_pWaitingArea = nullptr;
        m_fAreaTimer = -1.0f;
    }
}

// Files the unit under its battleId, replacing a unit of the same party that already has that id.
// A party that is neither side returns true, yet the unit is not stored and its party is not set.
bool BattleUnitsManager::AddBattleRole(const stl::shared_ptr<QMBattleUnit>& unit, int party) {
    if (!unit) return false;
    if (party != kOpponents && party != kHeroSide) return true;
    RolesOf(party)[unit->battleId] = unit;
    unit->set_Party(party);
    if (party == kHeroSide) cocos2d::CCLogDebug("cccccccccccc add player=%d", static_cast<int>(unit->battleId));
    return true;
}

// The hero becomes the owner only after it was added. The owner is held weakly, so get_HeroOwner
// returns an empty pointer once nobody else holds the hero.
bool BattleUnitsManager::AddHero(const stl::shared_ptr<QMHeroUnit>& hero) {
    if (!AddBattleRole(hero, kHeroSide)) return false;
    set_HeroOwner(hero);
    return true;
}

void BattleUnitsManager::set_HeroOwner(const stl::shared_ptr<QMHeroUnit>& hero) { m_wpHeroOwner = hero; }
stl::shared_ptr<QMHeroUnit> BattleUnitsManager::get_HeroOwner() const { return m_wpHeroOwner.lock(); }
void BattleUnitsManager::set_TransDoor(const stl::shared_ptr<QMPopulaceUnit>& door) { m_wpTransDoor = door; }
stl::shared_ptr<QMPopulaceUnit> BattleUnitsManager::get_TransDoor() const { return m_wpTransDoor.lock(); }

// ---- queries ----

BattleUnitsManager::RoleMap& BattleUnitsManager::RolesOf(int party) { return m_Roles[party == kHeroSide ? 1 : 0]; }

// Any party other than kHeroSide gets the opponents' map; unlike FindBattleUnit, this does not
// reject an unknown number.
const BattleUnitsManager::RoleMap& BattleUnitsManager::getBattleRoleMap(int party) const {
    return m_Roles[party == kHeroSide ? 1 : 0];
}

// The opposite side: kOpponents gets the hero's map and any other party gets the opponents' map.
const BattleUnitsManager::RoleMap& BattleUnitsManager::getEnemyBattleRoleMap(int party) const {
    return m_Roles[party == kOpponents ? 1 : 0];
}

// Party -1 searches both sides, opponents first, so an id present on both sides yields the
// opponent. Any other unknown party finds nothing.
stl::shared_ptr<QMBattleUnit> BattleUnitsManager::FindBattleUnit(unsigned battleId, int party) const {
    if (party == -1) {
        stl::shared_ptr<QMBattleUnit> found = FindBattleUnit(battleId, kOpponents);
        return found ? found : FindBattleUnit(battleId, kHeroSide);
    }
    if (party != kOpponents && party != kHeroSide) return stl::shared_ptr<QMBattleUnit>();
    const RoleMap& roles = getBattleRoleMap(party);
    RoleMap::const_iterator it = roles.find(battleId);
    return it == roles.end() ? stl::shared_ptr<QMBattleUnit>() : it->second;
}

// Starts at the side's unit count plus 1, with 1000 added for the hero's side, and goes up until
// neither side uses the id. With two heroes present the first try is 1003; if that is taken the
// result is 1004. The id is not reserved, so add the unit before asking for another.
unsigned BattleUnitsManager::getNewBattleId(int party) {
    const unsigned side = party == kHeroSide ? 1u : 0u;
    unsigned id = static_cast<unsigned>(m_Roles[side].size()) + 1u + 1000u * side;
    // Server ids share the maps: count + 1 may already be taken, and adding
    // under it would silently replace that unit.
    while (FindBattleUnit(id, -1)) ++id;
    return id;
}

unsigned BattleUnitsManager::GetBattleStageDLevelId() const { return m_pStageLevel ? m_pStageLevel->ID : 0; }

// The flag alone is not enough: the door unit must still exist, as it is only held weakly.
bool BattleUnitsManager::get_DoorOpenOrClose() const { return m_bDoorOpen && m_wpTransDoor.lock(); }

// Tests the straight distance to the door, so offsets of 30 and 40 count as 50. The door argument
// is filled in even when the answer is false because of distance, but it stays untouched when
// there is no door or the door has no figure.
bool BattleUnitsManager::BeCloseToDoor(const cocos2d::CCPoint& position, cocos2d::CCPoint& door) const {
    stl::shared_ptr<QMPopulaceUnit> unit = m_wpTransDoor.lock();
    const ActionShape* figure = unit ? unit->GetActionShape() : nullptr;
    if (!figure) return false;
    door = figure->Location;
    const float dx = position.x - door.x;
    const float dy = position.y - door.y;
    return std::sqrt(dx * dx + dy * dy) <= kDoorReach;
}

// The chance is in thousandths: with perMille at 250, remainders below 250 succeed, and 1000 or
// more always succeeds.
bool BattleUnitsManager::GetRandSucseed(int perMille) const { return KDX::RandomSource::Next() % 1000 < perMille; }

kdx_singlebyte::XString BattleUnitsManager::GetSucDescription(int value) const {
    if (!m_pSceneRecord) return kdx_singlebyte::XString();
    REF<BattlePassCondition> condition = m_pSceneRecord->PassCondition;
    return condition ? condition->GetDescription(value) : kdx_singlebyte::XString();
}

// Answers 0 when there is no scene record or it has no pass condition.
int BattleUnitsManager::GetTimeCondition() const {
    if (!m_pSceneRecord || !m_pSceneRecord->PassCondition) return 0;
    return static_cast<int>(m_pSceneRecord->PassCondition->GetTimeCondition());
}

// ---- removal ----

bool BattleUnitsManager::RemoveBattleRole(unsigned battleId, int party) {
    // Stops at the first hit: the hero's side is only tried when the opponents have no such id.
    if (party == -1) return RemoveBattleRole(battleId, kOpponents) || RemoveBattleRole(battleId, kHeroSide);
    if (party != kOpponents && party != kHeroSide) return false;
    RoleMap& roles = RolesOf(party);
    RoleMap::iterator it = roles.find(battleId);
    if (it == roles.end()) return false;
    // Held until its show is cleared: erasing may free the unit.
    stl::shared_ptr<QMBattleUnit> unit = it->second;
    if (unit) unit->ClearShow();
    // Erased by id and not through the iterator, so this still works if ClearShow has already
    // changed the map.
    roles.erase(battleId);
    return true;
}

// ---- per frame ----

void BattleUnitsManager::update(float dt) {
    using battleunitsmanager_detail::UnitsOf;
    // Finished opponents are collected and removed only after both sides have been stepped, so
    // units updated later in the frame can still find them.
    std::vector<unsigned> finished;
    for (const stl::shared_ptr<QMBattleUnit>& unit : UnitsOf(m_Roles[0]))
        if (!unit->updateBattle(dt)) finished.push_back(unit->battleId);
    // The result is ignored on the hero's side: update does not remove a hero's unit when it
    // reports that it is finished.
    for (const stl::shared_ptr<QMBattleUnit>& unit : UnitsOf(m_Roles[1])) unit->updateBattle(dt);
    for (unsigned id : finished) RemoveBattleRole(id, -1);

    // The timer runs down to below zero, makes one check and is set again only while a trigger is
    // still awaited. Otherwise it stays negative and the checks end.
    if (m_fAreaTimer >= 0.0f) {
        m_fAreaTimer -= dt;
        if (m_fAreaTimer < 0.0f) {
            updateSceneArea();
            if (m_pWaitingArea) m_fAreaTimer = kAreaCheckInterval;
        }
    }
}

void BattleUnitsManager::updateSceneArea() {
    if (!m_pWaitingArea) return;
    const BattleHeroInAreaEffector_RefreshNextWave* wave =
        dynamic_cast<const BattleHeroInAreaEffector_RefreshNextWave*>(m_pWaitingArea);
    // Only the wave trigger carries an area number.
    const unsigned area = wave ? wave->Area : 0;
    // A trigger without an area number counts as area 0 and always stops here, so area is at least
    // 1 below and area - 1 cannot wrap around.
    if (m_nReachedArea >= area) return;
    // Without a scene, or with too few points, such as area 3 in a scene with two, the wait is
    // given up. Setting a scene later does not revive it, since only ArmSceneArea starts a new
    // wait, so set_Scene must come before the first check.
    if (!m_pScene || m_pScene->area.size() < area) {
        m_pWaitingArea = nullptr;
        return;
    }
    // Areas are numbered from 1 and the points from 0, so area 2 uses the second point, area[1].
    const float pointX = static_cast<float>(m_pScene->area[area - 1].x);
    stl::shared_ptr<QMHeroUnit> hero = get_HeroOwner();
    if (!hero) return;
    // Only x counts: the hero may pass the point at any height. The reached area is not advanced
    // here but in DealAfterSynchFlashMonsters or TriggerSceneArea; until one of them does so, a
    // later check can fire the same trigger again.
    if (hero->battlePos.x >= pointX && m_nReachedArea < area) {
        REF<BattleHeroInAreaEffector> trigger(m_pWaitingArea);
        trigger->OnTrigger(get_Battle(), area);
    }
}

// Marks the awaited area as reached and picks what to wait for next. If SceneArea0 has area 1 and
// SceneArea1 has area 2, the first call records 1 and waits for SceneArea1, and the second records
// 2 and ends the wait.
void BattleUnitsManager::DealAfterSynchFlashMonsters() {
    if (!m_pWaitingArea) return;
    const BattleHeroInAreaEffector_RefreshNextWave* wave =
        dynamic_cast<const BattleHeroInAreaEffector_RefreshNextWave*>(m_pWaitingArea);
    const unsigned area = wave ? wave->Area : 0;
    if (m_nReachedArea >= area) return;
    m_nReachedArea = area;
    if (m_pSceneRecord && m_pWaitingArea == m_pSceneRecord->SceneArea0.get()) {
        BattleHeroInAreaEffector* second = m_pSceneRecord->SceneArea1.get();
        const BattleHeroInAreaEffector_RefreshNextWave* secondWave =
            dynamic_cast<const BattleHeroInAreaEffector_RefreshNextWave*>(second);
        // Both triggers may name the same area. The second one then fires at once, because the
        // reached area already equals its number and updateSceneArea would no longer let it
        // through.
        if (secondWave && secondWave->Area == m_nReachedArea) {
            // Cleared before the trigger runs, so a call back into this method returns at once.
            m_pWaitingArea = nullptr;
            REF<BattleHeroInAreaEffector> trigger(second);
            trigger->OnTrigger(get_Battle(), m_nReachedArea);
        } else {
            m_pWaitingArea = second;
        }
    } else {
        m_pWaitingArea = nullptr;
    }
}

// Fires an area by number, without looking at the hero's position. Both triggers run if both carry
// that number. The area is marked as reached even when neither does, and lower areas not yet fired
// are then passed over for this scene.
void BattleUnitsManager::TriggerSceneArea(unsigned area) {
    if (!m_pSceneRecord || m_nReachedArea >= area) return;
    // The triggers are copied into REFs because OnTrigger may lead to a change of scene record
    // while the loop is still running.
    const REF<BattleHeroInAreaEffector> triggers[2] = {m_pSceneRecord->SceneArea0, m_pSceneRecord->SceneArea1};
    for (const REF<BattleHeroInAreaEffector>& trigger : triggers) {
        const BattleHeroInAreaEffector_RefreshNextWave* wave =
            dynamic_cast<const BattleHeroInAreaEffector_RefreshNextWave*>(trigger.get());
        if (wave && wave->Area == area) trigger->OnTrigger(get_Battle(), area);
    }
    m_nReachedArea = area;
}

// With battleOver set, units on both sides get BattleFailed(true); before that, an open door sends
// BattleComplete(true) to the opponents and a closed one BattleComplete(false) to the hero's side.
// Without battleOver, an open door sends BattleComplete(false) to both sides, and a closed one
// only stores the flags. Units without a controller are skipped.
void BattleUnitsManager::set_DoorOpenOrClose(bool open, bool battleOver) {
    using battleunitsmanager_detail::UnitsOf;
    m_bDoorOpen = open;
    m_bBattleOver = battleOver;
    if (battleOver) {
        for (const stl::shared_ptr<QMBattleUnit>& unit : UnitsOf(m_Roles[0])) {
            stl::shared_ptr<BattleManager> controller = unit->controller;
            if (!controller) continue;
            if (open) controller->BattleComplete(true);
            controller->BattleFailed(true);
        }
        for (const stl::shared_ptr<QMBattleUnit>& unit : UnitsOf(m_Roles[1])) {
            stl::shared_ptr<BattleManager> controller = unit->controller;
            if (!controller) continue;
            if (!open) controller->BattleComplete(false);
            controller->BattleFailed(true);
        }
        // Once the door is forgotten, get_DoorOpenOrClose answers false even if the door was just
        // set open, until set_TransDoor supplies a new one.
        m_wpTransDoor.reset();
    } else if (open) {
        for (int side = 0; side < 2; ++side) {
            for (const stl::shared_ptr<QMBattleUnit>& unit : UnitsOf(m_Roles[side])) {
                stl::shared_ptr<BattleManager> controller = unit->controller;
                if (controller) controller->BattleComplete(false);
            }
        }
    }
}

// ---- leaving ----

void BattleUnitsManager::SendNull(unsigned short packetId) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    NetPacket_Null packet(packetId);
    app->netSend(packet);
}

void BattleUnitsManager::AskToLeave(const char* text, unsigned short packetId) {
    using namespace battleunitsmanager_detail;
    PlayerQuestion question;
    question.text = __language_translate_utf8(text);
    question.buttons = PlayerNotices::kAnswerFirst | PlayerNotices::kAnswerSecond;
    question.firstCaption = __language_translate_utf8(kConfirm);
    question.secondCaption = __language_translate_utf8(kCancel);
    // The box may outlive the battle: it only sends while the field exists.
    stl::weak_ptr<BattleUnitsManager> field = m_wpSelf;
    // The answer captures the weak pointer and the packet id by value and not this, so it can be
    // called after the field is gone. Any answer without the first button sends nothing.
    const PlayerAnswer answer([field, packetId](unsigned int pressed) {
        if (!(pressed & PlayerNotices::kAnswerFirst)) return;
        if (!field.lock()) return;
        SendNull(packetId);
    });
    PlayerNotices::Get().Ask(question, answer);
}

// A battle that is over is left without a question; otherwise the packet goes out only after the
// player confirms.
void BattleUnitsManager::LeaveBattle() {
    if (m_bBattleOver) {
        SendNull(kLeavePacketId);
        return;
    }
    AskToLeave(battleunitsmanager_detail::kAskToLeave, kLeavePacketId);
}

// ---- relays ----

void BattleUnitsManager::OnServerCastSkill(unsigned battleId, unsigned skillId) {
    // An unknown id, or a unit without a controller, is silently ignored; the relays for player
    // skills, deaths and buffs below work in the same way.
    stl::shared_ptr<QMBattleUnit> unit = FindBattleUnit(battleId, -1);
    stl::shared_ptr<BattleManager> controller = unit ? unit->controller : stl::shared_ptr<BattleManager>();
    if (controller) controller->OnServerCastSkill(skillId);
}

void BattleUnitsManager::OnPlayerCastSkill(const NetPacket_CastSkill_Player& packet) {
    stl::shared_ptr<QMBattleUnit> unit = FindBattleUnit(packet.casterBattleId, -1);
    stl::shared_ptr<BattleManager> controller = unit ? unit->controller : stl::shared_ptr<BattleManager>();
    if (controller)
        controller->OnPlayerCastSkill(packet.skillId,
                                      TPoint<long>(static_cast<long>(packet.targetX), static_cast<long>(packet.targetY)));
}

void BattleUnitsManager::OnHeroCastXPSkill(bool on) {
    // Acts on the owning hero and not on a unit looked up by id.
    stl::shared_ptr<QMHeroUnit> hero = get_HeroOwner();
    stl::shared_ptr<BattleManager> controller = hero ? hero->controller : stl::shared_ptr<BattleManager>();
    if (controller) controller->CastXPSkill(on, true);
}

void BattleUnitsManager::OnRoleDead(unsigned battleId) {
    stl::shared_ptr<QMBattleUnit> unit = FindBattleUnit(battleId, -1);
    stl::shared_ptr<BattleManager> controller = unit ? unit->controller : stl::shared_ptr<BattleManager>();
    if (controller) controller->OnDead();
}

void BattleUnitsManager::AddBuff(const NetPacket_BattleBuffAdd& packet) {
    stl::shared_ptr<QMBattleUnit> unit = FindBattleUnit(packet.battleId, -1);
    stl::shared_ptr<BattleManager> controller = unit ? unit->controller : stl::shared_ptr<BattleManager>();
    if (controller) controller->AddBuff(packet);
}

void BattleUnitsManager::BuffCount(unsigned battleId, unsigned key, unsigned count) {
    stl::shared_ptr<QMBattleUnit> unit = FindBattleUnit(battleId, -1);
    stl::shared_ptr<BattleManager> controller = unit ? unit->controller : stl::shared_ptr<BattleManager>();
    if (controller) controller->BuffCount(key, count);
}

// ---- preloading ----

void BattleUnitsManager::PreloadAllUnitSource() {
    using namespace battleunitsmanager_detail;
    // Record ids already warmed, shared by the field's opponents and the extra records: five
    // monsters of one record load their files once, and an ExtraM entry for that record is
    // skipped. Units without a BattleNpcAttribute record are not filtered.
    std::unordered_set<unsigned> handled;
    for (const stl::shared_ptr<QMBattleUnit>& unit : UnitsOf(m_Roles[0])) {
        if (const BattleNpcAttribute* record = dynamic_cast<const BattleNpcAttribute*>(unit->attribute.get())) {
            if (!handled.insert(record->ID).second) continue;
        }
        unit->PreloadAllBattleSource();
    }
    for (const stl::shared_ptr<QMBattleUnit>& unit : UnitsOf(m_Roles[1])) unit->PreloadAllBattleSource();
    if (!m_pSceneRecord) return;

    _AttributeList<BattleNpcAttribute>& npcs =
        AttributeContent::__LoadAttributeList__<BattleNpcAttribute>("db/BattleNpcAttribute.xml");
    _AttributeList<SkillAttribute>& skills =
        AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml");
    for (const _GUID& guid : m_pSceneRecord->ExtraM) {
        const BattleNpcAttribute* record = npcs.FindAttributeByGuid(guid);
        if (!record || !handled.insert(record->ID).second) continue;
        std::vector<kdx_singlebyte::XString> files;
        record->CollectRefFiles(files);
        cocos2d::CCImagePretreatment* recolour =
            CCHSLPretreatment::createForShapeColour(record->ShapeColorH, record->ShapeColorS, record->ShapeColorL);
        // The recolouring made from this record's shape colour applies to its own textures only;
        // the skill files below are loaded as they are.
        for (const kdx_singlebyte::XString& file : files) PreloadFile(file, recolour);
        for (const _GUID& skillGuid : record->Skills) {
            const SkillAttribute* skill = skills.FindAttributeByGuid(skillGuid);
            if (!skill) continue;
            for (const kdx_singlebyte::XString& file : skill->Refs) PreloadFile(file, nullptr);
        }
    }
}

// ---- the world boss ----

stl::shared_ptr<BattleUnitsManager_WorldBoss> BattleUnitsManager_WorldBoss::make() {
    stl::shared_ptr<BattleUnitsManager_WorldBoss> field = stl::shared_ptr<BattleUnitsManager_WorldBoss>::make();
    field->__set_Battle(field);
    // Replaces BFK_Stage, which the base constructor has already stored.
    field->m_nKind = BFK_WorldBoss;
    return field;
}

void BattleUnitsManager_WorldBoss::OnEnterScene() {
    using namespace battleunitsmanager_detail;
    if (AppDelegate* app = sharedAppDelegate()) {
        NetPacket_Int entered(kWorldBossEnterPacketId);
        entered.n1 = 0;
        app->netSend(entered);
    }
    stl::shared_ptr<QMHeroUnit> hero = get_HeroOwner();
    stl::shared_ptr<QMGlobalBossSubject> boss = BossSubjectOf(hero);
    // BossSubjectOf returns an empty pointer when there is no hero, so past this line the hero is
    // known to exist and needs no further test.
    if (!boss || boss->status != 1) return;
    // The boss is up: the hero comes back as a ghost for a while.
    ActionShape* figure = hero->GetActionShape();
    if (figure) figure->SetGray(true);
    if (stl::shared_ptr<BattleManager> controller = hero->controller)
        controller->AddBattleState(BBS_Dead, kGhostMs, nullptr, 0);
    if (figure) figure->set_ActName(kdx_singlebyte::XString(__language_translate_utf8(kIdle)), true, true, 0);
}

void BattleUnitsManager_WorldBoss::LeaveBattle() {
    using namespace battleunitsmanager_detail;
    stl::shared_ptr<QMGlobalBossSubject> boss = BossSubjectOf(get_HeroOwner());
    const int status = boss ? boss->status : 0;
    // The choice depends on the boss status and not on m_bBattleOver: 1 and 4 ask first, while any
    // other status, or having no boss subject, leaves at once.
    if (status == 1 || status == 4) {
        AskToLeave(kAskToLeaveBoss, kLeavePacketId);
        return;
    }
    SendNull(kLeavePacketId);
}

// ---- the arena ----

stl::shared_ptr<BattleUnitsManager_JJC> BattleUnitsManager_JJC::make() {
    stl::shared_ptr<BattleUnitsManager_JJC> field = stl::shared_ptr<BattleUnitsManager_JJC>::make();
    field->__set_Battle(field);
    field->m_nKind = BFK_Arena;
    return field;
}

bool BattleUnitsManager_JJC::InitBattle(SceneWithBattle* scene, const BattleSceneAttribute* record, unsigned id) {
    // There is no stage level here, so GetBattleStageDLevelId answers 0 for this field.
    return BattleUnitsManager::InitBattle(scene, nullptr, record, id);
}

// The opponent must already be in party 0: the rival methods rebuild that unit and do not create
// one. The result is stored even when empty, so a failed attempt also clears an earlier rival.
stl::shared_ptr<QMBattleNpc> BattleUnitsManager_JJC::TakeRival() {
    stl::shared_ptr<QMBattleNpc> rival = battleunitsmanager_detail::FirstNpc(m_Roles[0]);
    m_wpRival = rival;
    return rival;
}

bool BattleUnitsManager_JJC::InitNpcRival(const NetPacket_EnterJJC_NpcRival& packet) {
    stl::shared_ptr<QMBattleNpc> rival = TakeRival();
    if (!rival) return false;
    const BattleNpcAttribute* record =
        AttributeContent::__LoadAttributeList__<BattleNpcAttribute>("db/BattleNpcAttribute.xml")
            .FindAttribute(packet.rivalRecordId);
    if (!record) return false;
    return rival->ReInitByAtt(record);
}

bool BattleUnitsManager_JJC::InitHeroRival(const NetPacket_EnterJJC_HeroRival& packet) {
    stl::shared_ptr<QMBattleNpc> rival = TakeRival();
    if (!rival) return false;
    return battleunitsmanager_detail::BuildHeroRival(*rival, packet.rivalProfession, packet.rivalStats,
                                                     packet.rivalName, packet.rivalSkills);
}

void BattleUnitsManager_JJC::LeaveBattle() {
    if (m_bBattleOver) {
        SendNull(kLeavePacketId);
        return;
    }
    // Confirming sends the surrender packet, not the leave packet that is used once the battle is
    // over.
    AskToLeave(battleunitsmanager_detail::kAskToSurrender, kSurrenderPacketId);
}

// ---- the duel ----

stl::shared_ptr<BattleUnitsManager_PK> BattleUnitsManager_PK::make() {
    stl::shared_ptr<BattleUnitsManager_PK> field = stl::shared_ptr<BattleUnitsManager_PK>::make();
    field->__set_Battle(field);
    field->m_nKind = BFK_Duel;
    return field;
}

bool BattleUnitsManager_PK::InitBattle(SceneWithBattle* scene, const BattleSceneAttribute* record, unsigned id) {
    return BattleUnitsManager::InitBattle(scene, nullptr, record, id);
}

bool BattleUnitsManager_PK::InitHeroRival(const NetPacket_EnterPK_HeroRival& packet) {
    stl::shared_ptr<QMBattleNpc> rival = battleunitsmanager_detail::FirstNpc(m_Roles[0]);
    m_wpRival = rival;
    if (!rival) return false;
    if (!battleunitsmanager_detail::BuildHeroRival(*rival, packet.rivalProfession, packet.rivalStats,
                                                   packet.rivalName, packet.rivalSkills))
        return false;
    // The rival is placed only after it was rebuilt, so a failed rebuild leaves its position
    // alone.
    rival->set_Location(cocos2d::CCPoint(static_cast<float>(packet.rivalX), static_cast<float>(packet.rivalY)), true,
                        false);
    return true;
}

// The packet carries x in n1, y in n2 and the battle id in n3. Only the rival stored by
// InitHeroRival is moved; a position for another id, or one arriving before there is a rival, is
// dropped.
void BattleUnitsManager_PK::SynPlayerPos(NetPacket_IntIntInt& packet) {
    stl::shared_ptr<QMBattleNpc> rival = m_wpRival.lock();
    if (!rival || rival->battleId != static_cast<uint32_t>(packet.n3)) return;
    stl::shared_ptr<BattleManager> controller = rival->controller;
    if (controller)
        controller->HeroMove(cocos2d::CCPoint(static_cast<float>(packet.n1), static_cast<float>(packet.n2)));
}

void BattleUnitsManager_PK::LeaveBattle() {
    if (m_bBattleOver) {
        SendNull(kLeavePacketId);
        return;
    }
    AskToLeave(battleunitsmanager_detail::kAskToSurrender, kSurrenderPacketId);
}

void BattleUnitsManager_PK::update(float dt) { BattleUnitsManager::update(dt); }

// ---- the time prison ----

stl::shared_ptr<BattleUnitsManager_TimePrision> BattleUnitsManager_TimePrision::make() {
    stl::shared_ptr<BattleUnitsManager_TimePrision> field = stl::shared_ptr<BattleUnitsManager_TimePrision>::make();
    field->__set_Battle(field);
    field->m_nKind = BFK_TimePrison;
    return field;
}

// ---- the tutorial ----

stl::shared_ptr<BattleUnitsManager_Newbie> BattleUnitsManager_Newbie::make() {
    stl::shared_ptr<BattleUnitsManager_Newbie> field = stl::shared_ptr<BattleUnitsManager_Newbie>::make();
    field->__set_Battle(field);
    field->m_nKind = BFK_Tutorial;
    return field;
}

// Replaces the base update without calling it: finished units are not removed and the area timer
// does not run, so walking past an area point triggers nothing from here.
void BattleUnitsManager_Newbie::update(float dt) {
    using battleunitsmanager_detail::UnitsOf;
    // Hidden monsters wait for the tutorial to show them; nobody leaves.
    for (const stl::shared_ptr<QMBattleUnit>& unit : UnitsOf(m_Roles[0]))
        if (unit->isVisible()) unit->updateBattle(dt);
    for (const stl::shared_ptr<QMBattleUnit>& unit : UnitsOf(m_Roles[1])) unit->updateBattle(dt);
}

}  // namespace Tessarine
