#pragma once
// The fighters of a simulated battle, shared by the battle simulation test
// and the battle benchmark (so it stays free of the test framework): the
// skill and AI tables they fight with, their battle NPC records, and the
// units made from them with figures and real controllers bound to a field
// on a battle map whose ground has a pillar to walk around.
//
// Skills: 601 a melee blow with hit-stun, 602 a bolt flying 320 pixels in
// 0.5 s, 603 the boss's two-hit smash, 604 the fighter's wide slash. Every
// AI table walks into its skill's range before it casts; the wolf, archer
// and fighter tables also idle now and then on a roll, the boss table has
// a super-armour rule of 3 s in every 8 s from the start.

#include <cstdint>
#include <string>
#include <vector>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/BattleAIAction.h"
#include "battle/BattleAIAttribute.h"
#include "battle/BattleManager.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "battle/SkillActionAtt.h"
#include "battle/SkillAttribute.h"
#include "battle/SkillEffector.h"
#include "cocos2d/CCGeometry.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/SceneHosts.h"
#include "map/Shape.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/TableSwap.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMUnit.h"
#include "BattleFigureSupport.h"

namespace battle_simulation {

// The ground: 40 x 8 tiles of 32 pixels with a pillar (tiles 14..15 of
// rows 2..5) between the fighter's side and the monsters' side.
inline std::vector<std::string> Ground() {
    std::vector<std::string> rows(8, std::string(40, '.'));
    for (int y = 2; y <= 5; ++y) rows[static_cast<size_t>(y)].replace(14, 2, "##");
    return rows;
}
const char* const kGroundSize = "1280,256";
const char* const kAreaPoints = "300;100;700;100";
const int kTile = 32;

inline bool IsPillar(const cocos2d::CCPoint& p) {
    const int tx = static_cast<int>(p.x) / kTile;
    const int ty = static_cast<int>(p.y) / kTile;
    return p.x >= 0 && p.y >= 0 && ty >= 0 && ty < 8 && tx >= 0 && tx < 40 &&
           Ground()[static_cast<size_t>(ty)][static_cast<size_t>(tx)] == '#';
}

// ---- records ----

const unsigned kMeleeSkill = 601;
const unsigned kBoltSkill = 602;
const unsigned kSmashSkill = 603;
const unsigned kSlashSkill = 604;
const char* const kMeleeGuid = "5D000601-0000-0000-0000-000000000601";
const char* const kBoltGuid = "5D000602-0000-0000-0000-000000000602";
const char* const kSmashGuid = "5D000603-0000-0000-0000-000000000603";
const char* const kSlashGuid = "5D000604-0000-0000-0000-000000000604";
const char* const kWolfAI = "A1000011-0000-0000-0000-000000000011";
const char* const kArcherAI = "A1000012-0000-0000-0000-000000000012";
const char* const kBossAI = "A1000013-0000-0000-0000-000000000013";
const char* const kFighterAI = "A1000014-0000-0000-0000-000000000014";
// The bolt's flight.
const int kBoltFlightMs = 500;
// The boss's armour rule.
const float kBossArmourSeconds = 3.0f;
const float kBossArmourPeriod = 8.0f;

// extra: further skill records.
inline std::string SkillTableXml(const std::string& extra = "") {
    return std::string("<Table IID=\"14266672149283339446\" NextID=\"900\" ReuseID=\"1\" Version=\"1\">") + extra +
           "<item ID=\"601\" Guid=\"" + kMeleeGuid +
           "\" Name=\"bite\" Classify=\"0\" Physic=\"1\" CD=\"1200\""
           " Stiff=\"60\" Cast=\"200\" Duration=\"500\" DamageMul=\"1000\">"
           "<seg D=\"300\" Origin=\"1\" RangeW=\"3\" RangeH=\"3\" ST=\"400\" HitTimes=\"1\"/></item>"
           "<item ID=\"602\" Guid=\"" +
           kBoltGuid +
           "\" Name=\"bolt\" Classify=\"0\" Physic=\"1\" CD=\"1500\""
           " Stiff=\"0\" Cast=\"200\" Duration=\"400\" DamageMul=\"1000\">"
           "<seg D=\"200\" Origin=\"1\" RangeW=\"1\" RangeH=\"2\" HitTimes=\"1\" STrail=\"1\" SHit=\"2\""
           " SDis=\"320\" SMSec=\"" +
           std::to_string(kBoltFlightMs) +
           "\"/></item>"
           "<item ID=\"603\" Guid=\"" +
           kSmashGuid +
           "\" Name=\"smash\" Classify=\"0\" Physic=\"1\" CD=\"2000\""
           " Stiff=\"100\" Cast=\"300\" Duration=\"300\" DamageMul=\"1500\">"
           "<seg D=\"300\" Origin=\"1\" RangeW=\"4\" RangeH=\"3\" ST=\"300\" HitTimes=\"2\"/></item>"
           "<item ID=\"604\" Guid=\"" +
           kSlashGuid +
           "\" Name=\"slash\" Classify=\"0\" Physic=\"1\" CD=\"800\""
           " Stiff=\"500\" Cast=\"100\" Duration=\"400\" DamageMul=\"1000\">"
           "<seg D=\"300\" Origin=\"1\" RangeW=\"7\" RangeH=\"5\" ST=\"500\" HitTimes=\"1\"/></item>"
           "</Table>";
}

// An AI record: A0 casts skillGuid after walking into its range, A1 (idleMs
// non-zero) idles on a roll of 500; rules are "bt" elements.
inline std::string AIRecordXml(unsigned id, const char* guid, const char* name, const char* skillGuid,
                               unsigned idleMs, const std::string& rules) {
    std::string text = "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + guid + "\" Name=\"" + name +
                       "\">" + "<A0 ID=\"12505193503011846691\" Rate=\"1000\" IdolTime=\"200\">" +
                       "<skill Skill=\"" + skillGuid + "\" Rate=\"1000\"/>" +
                       "<ABefore ID=\"5168764301968355140\" Rate=\"1000\" Move=\"2\"/></A0>";
    if (idleMs)
        text += "<A1 ID=\"4877462951186232395\" Rate=\"500\" Idol=\"" + std::to_string(idleMs) + "\"/>";
    return text + rules + "</item>";
}

// extra: further AI records.
inline std::string AITableXml(const std::string& extra = "") {
    return "<BattleAIAttribute IID=\"15202782570942837939\" NextID=\"25\" Version=\"1\">" + extra +
           AIRecordXml(11, kWolfAI, "wolf", kMeleeGuid, 300, "") +
           AIRecordXml(12, kArcherAI, "archer", kBoltGuid, 300, "") +
           AIRecordXml(13, kBossAI, "boss", kSmashGuid, 0, "<bt HP=\"1000\" Dur=\"3\" Inter=\"5\"/>") +
           AIRecordXml(14, kFighterAI, "fighter", kSlashGuid, 200, "") + "</BattleAIAttribute>";
}

// The store's table of T at path holds the records of text while this lives.
template <class T>
class TableOverride : public table_test_support::TableSwap<T> {
public:
    TableOverride(const char* path, const std::string& text)
        : table_test_support::TableSwap<T>(Tessarine::AttributeContent::__LoadAttributeList__<T>(path), text) {}
};

// The damage rule's numbers ("JJCHitList", first entry) while this lives:
// those of the game's global list.
const float kHitList[3] = {0.5f, 1.25f, 2.0f};

class HitListOverride {
public:
    HitListOverride() : m_saved(Tessarine::theAtt.jjcHeatRates) {
        Tessarine::JJCHeatRate rate;
        rate.value1 = kHitList[0];
        rate.value2 = kHitList[1];
        rate.value3 = kHitList[2];
        Tessarine::theAtt.jjcHeatRates.assign(1, rate);
    }
    ~HitListOverride() { Tessarine::theAtt.jjcHeatRates = m_saved; }
    HitListOverride(const HitListOverride&) = delete;
    HitListOverride& operator=(const HitListOverride&) = delete;

private:
    std::vector<Tessarine::JJCHeatRate> m_saved;
};

// Both tables of the simulation in the store, and its damage rule.
class SimulationTables {
public:
    // With further skill and AI records.
    explicit SimulationTables(const std::string& extraSkills = "", const std::string& extraAI = "")
        : m_registered(Register()),
          m_skills("db/SkillAttribute.xml", SkillTableXml(extraSkills)),
          m_ai("db/BattleAIAttribute.xml", AITableXml(extraAI)) {}
    bool ok() const { return m_registered && m_skills.ok() && m_ai.ok(); }

private:
    // The record kinds the tables name, as the application registers them at start-up.
    static bool Register() {
        Tessarine::SkillEffector::RegisterEffectors();
        Tessarine::SkillActionAtt::Register();
        Tessarine::BattleAIAction::RegisterActions();
        return true;
    }

    bool m_registered;
    TableOverride<Tessarine::SkillAttribute> m_skills;
    TableOverride<Tessarine::BattleAIAttribute> m_ai;
    HitListOverride m_hitList;
};

// The stats a fighter record carries.
struct FighterStats {
    const char* name;
    Tessarine::NpcClassify classify;
    long life;
    long attack;   // physical
    long defence;  // physical
    long critical;
    long stiff;
    const char* ai;
    const char* skill;
};

const FighterStats kWolf = {"wolf", Tessarine::NPC_Monster, 1000, 200, 100, 0, 0, kWolfAI, kMeleeGuid};
const FighterStats kArcher = {"archer", Tessarine::NPC_Monster, 1000, 180, 80, 0, 0, kArcherAI, kBoltGuid};
const FighterStats kBoss = {"boss", Tessarine::NPC_Boss, 100000, 250, 100, 0, 0, kBossAI, kSmashGuid};
const FighterStats kFighter = {"fighter", Tessarine::NPC_Monster, 10000000, 300, 150, 600, 100, kFighterAI,
                               kSlashGuid};

inline _GUID GuidOf(const char* text) {
    return _String2Guid(text);
}

inline REF<Tessarine::BattleNpcAttribute> FighterRecord(unsigned id, const FighterStats& stats) {
    REF<Tessarine::BattleNpcAttribute> record;
    record.CreateInstance(Tessarine::_Ctor());
    record->ID = id;
    record->Name = stats.name;
    record->Classify = stats.classify;
    record->BD.MaxLife = TPoint<long>(stats.life, 0);
    record->BD.MaxMana = TPoint<long>(100, 0);
    record->BD.PhysicDamage = TPoint<long>(stats.attack, 0);
    record->BD.PhysicDefence = TPoint<long>(stats.defence, 0);
    record->BD.Critical = TPoint<long>(stats.critical, 0);
    record->BD.Stiff = TPoint<long>(stats.stiff, 0);
    record->BR = 1;
    record->BH = 2;
    record->AI = GuidOf(stats.ai);
    record->Skills.push_back(GuidOf(stats.skill));
    return record;
}

// A fighter of the record at p with a figure and the controller its record
// chooses, bound to the field and on it in party; empty when any step fails.
inline stl::shared_ptr<Tessarine::QMBattleNpc> AddFighter(
    Tessarine::SceneWithBattle& map, const stl::shared_ptr<Tessarine::BattleUnitsManager>& field,
    Tessarine::BattleNpcAttribute* record, unsigned battleId, int party, const cocos2d::CCPoint& p) {
    stl::shared_ptr<Tessarine::QMBattleNpc> npc = Tessarine::QMBattleNpc::make();
    if (!npc->Initialize(record)) return stl::shared_ptr<Tessarine::QMBattleNpc>();
    npc->set_BattleID(battleId);
    npc->resetAtt();
    npc->scene = &map;
    npc->set_Location(p, false, false);
    Tessarine::ActionShape* figure = GiveFigure(map, *npc, p);
    if (!figure || !npc->controller) return stl::shared_ptr<Tessarine::QMBattleNpc>();
    // The figure knows its unit: the death it plays hands the unit back to its controller.
    figure->SetUnit(stl::weak_ptr<Tessarine::QMUnit>(npc));
    if (!npc->controller->Initialize(npc.get(), field, map.GetLayer(Tessarine::Scene::kRoleLayer), false))
        return stl::shared_ptr<Tessarine::QMBattleNpc>();
    if (!field->AddBattleRole(npc, party)) return stl::shared_ptr<Tessarine::QMBattleNpc>();
    return npc;
}

}  // namespace battle_simulation
