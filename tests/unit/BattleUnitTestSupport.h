#pragma once
// Shared by the battle unit tests: skill actions and show steps that record
// what runs, a sound-recording application object, a unit with its own
// record and battle values, and the skill table of the fixture folder with
// a few records of these tests added.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../tables/TableTestSupport.h"
#include "app/AppDelegate.h"
#include "base/VIUnknown.h"
#include "battle/MonsterShowAttribute.h"
#include "battle/SkillActionAtt.h"
#include "battle/SkillActionAttEx.h"
#include "battle/SkillAttribute.h"
#include "battle/SkillEffector.h"
#include "tables/AttributeContent.h"
#include "unit/QMBattleUnit.h"

namespace battle_unit_test_support {

using Tessarine::QMBattleUnit;

inline std::string Pt(float x, float y) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "(%g,%g)", x, y);
    return buf;
}

// A skill action of chosen kind that writes each hook it runs to a log.
class RecordingAction : public Tessarine::SkillActionAtt {
public:
    RecordingAction(std::vector<std::string>* log, const char* name, unsigned delay, bool attacker, bool targeter,
                    bool onlyOnHit)
        : m_log(log), m_name(name), m_attacker(attacker), m_targeter(targeter), m_onlyOnHit(onlyOnHit) {
        Delay = delay;
    }

    bool IsAttackerAction() const override { return m_attacker; }
    bool IsTargeterAction() const override { return m_targeter; }
    bool IsAttackedTarget() const override { return m_onlyOnHit; }
    void OnCast(QMBattleUnit*, const Tessarine::SkillAttribute*) override { m_log->push_back(m_name + " cast"); }
    void OnAttack(QMBattleUnit*, const Tessarine::SkillSegmentAttribute*, const cocos2d::CCPoint& location,
                  bool faceLeft) override {
        m_log->push_back(m_name + " attack " + Pt(location.x, location.y) + (faceLeft ? " left" : " right"));
    }
    void OnDamage(QMBattleUnit*, int a, int b, int c, float x, float y) override {
        m_log->push_back(m_name + " damage " + std::to_string(a) + " " + std::to_string(b) + " " +
                         std::to_string(c) + " " + Pt(x, y));
    }
    REF<Tessarine::SkillActionAtt> Clone() const override { return REF<Tessarine::SkillActionAtt>(); }
    bool SerializeXml(kdx_singlebyte::XmlNode&, signed char) override { return true; }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    bool m_attacker;
    bool m_targeter;
    bool m_onlyOnHit;
};

// The injured-move kind with its hit recorded.
class RecordingInjuredMove : public Tessarine::SkillActionAtt_InjuredMove {
public:
    RecordingInjuredMove(std::vector<std::string>* log, Tessarine::SkillActonMoveClassify move, unsigned delay)
        : m_log(log) {
        Move = move;
        Delay = delay;
    }
    void OnDamage(QMBattleUnit*, int a, int, int c, float x, float y) override {
        m_log->push_back("push " + std::to_string(a) + " " + std::to_string(c) + " " + Pt(x, y));
    }

private:
    std::vector<std::string>* m_log;
};

// A show step that logs itself and whether the unit is shown when it runs.
class RecordingShowStep : public Tessarine::MonsterShowActionAtt {
public:
    RecordingShowStep(std::vector<std::string>* log, const char* name, unsigned delay) : m_log(log), m_name(name) {
        Delay = delay;
    }
    void OnShow(QMBattleUnit* unit) override {
        m_log->push_back(m_name + (unit && unit->isVisible() ? " shown" : " hidden"));
    }
    REF<Tessarine::MonsterShowActionAtt> Clone() const override { return REF<Tessarine::MonsterShowActionAtt>(); }
    bool SerializeXml(kdx_singlebyte::XmlNode&, signed char) override { return true; }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// A new counted object whose only reference the holder keeps.
template <class T, class... A>
REF<T> Make(A&&... args) {
    REF<T> ref;
    ref.CreateInstance(std::forward<A>(args)...);
    return ref;
}

inline Tessarine::SkillSegmentAction Entry(Tessarine::SkillActionAtt* action) {
    Tessarine::SkillSegmentAction entry;
    entry.Action = action;
    return entry;
}

// Records the sounds the application object is asked to play.
class SoundRecordingApp : public Tessarine::AppDelegate {
public:
    unsigned int PlaySound(const char* file, bool loop) override {
        played.push_back(std::string(file ? file : "(null)") + (loop ? " loop" : ""));
        return 1;
    }
    std::vector<std::string> played;
};

// Every battle event of a unit as "life +5", "mana -3", "visible 0".
class EventLog {
public:
    explicit EventLog(QMBattleUnit& unit) {
        unit.battleEvent += QMBattleUnit::BattleEvent::DelegateType(
            [this](QMBattleUnit*, Tessarine::BattleUnitEvent kind, int value) {
                static const char* const names[] = {"life", "mana", "visible"};
                const char* name = kind >= 0 && kind <= 2 ? names[kind] : "?";
                char buf[48];
                if (kind == Tessarine::BUE_Visible)
                    std::snprintf(buf, sizeof(buf), "%s %d", name, value);
                else
                    std::snprintf(buf, sizeof(buf), "%s %+d", name, value);
                events.push_back(buf);
            });
    }
    std::vector<std::string> events;
};

// A battle unit with its own fighter record: battleData points into it.
inline stl::shared_ptr<QMBattleUnit> MakeUnit(long maxLife, long maxMana, const char* beAttackSound = "") {
    stl::shared_ptr<QMBattleUnit> unit = stl::shared_ptr<QMBattleUnit>::make();
    REF<Tessarine::BattleAttribute> record = Make<Tessarine::BattleAttribute>();
    record->BD.MaxLife = TPoint<long>(maxLife, 0);
    record->BD.MaxMana = TPoint<long>(maxMana, 0);
    record->BeAttackSound = beAttackSound;
    unit->attribute = record.get();
    unit->battleData = &record->BD;
    return unit;
}

// ---- the skill table ----

// Records these tests add to the fixture's skill table: 101 an active skill
// whose trigger list names 102 (value 7); 102 an assist skill of its own
// chain; 103 an assist skill of another chain; 104 an active skill; 105 a
// skill with files to preload; 106 a level record without segments that
// plays its level-1 record 101.
inline const char* ExtraSkillTable() {
    return "<Table IID=\"14266672149283339446\" NextID=\"107\" ReuseID=\"1\" Version=\"1\">"
           "<item ID=\"101\" Guid=\"5C000065-0000-0000-0000-000000000101\" Name=\"main\" Classify=\"0\""
           " Lv1=\"5C000065-0000-0000-0000-000000000101\" TriggerSkill=\"5C000068-0000-0000-0000-000000000104\""
           " TriggerList=\"7*5C000066-0000-0000-0000-000000000102;9*5C000099-0000-0000-0000-000000000999;\">"
           "<seg D=\"300\"/></item>"
           "<item ID=\"102\" Guid=\"5C000066-0000-0000-0000-000000000102\" Name=\"assist\" Classify=\"2\""
           " Lv1=\"5C000066-0000-0000-0000-000000000102\"/>"
           "<item ID=\"103\" Guid=\"5C000067-0000-0000-0000-000000000103\" Name=\"other assist\" Classify=\"2\""
           " Lv1=\"5C000067-0000-0000-0000-000000000103\"/>"
           "<item ID=\"104\" Guid=\"5C000068-0000-0000-0000-000000000104\" Name=\"active\" Classify=\"0\"/>"
           "<item ID=\"105\" Guid=\"5C000069-0000-0000-0000-000000000105\" Name=\"files\" Classify=\"0\">"
           "<Refs>eff/a.PNG;eff/b.plist;eff/c.png;eff/d</Refs><Acts>attack1;cast</Acts></item>"
           "<item ID=\"106\" Guid=\"5C00006A-0000-0000-0000-000000000106\" Name=\"main lv2\" Classify=\"0\""
           " Level=\"2\" Lv1=\"5C000065-0000-0000-0000-000000000101\"/>"
           "</Table>";
}

// The store's skill table read from the fixture folder (the bundle must be
// the fixture folder) with the records above added once.
inline Tessarine::_AttributeList<Tessarine::SkillAttribute>& SkillTableWithTestRecords() {
    using Tessarine::SkillAttribute;
    Tessarine::SkillEffector::RegisterEffectors();
    Tessarine::SkillActionAtt::Register();
    Tessarine::MonsterShowActionAtt::Register();
    Tessarine::_AttributeList<SkillAttribute>& table =
        Tessarine::AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml");
    if (table.FindAttribute(101)) return table;
    Tessarine::_AttributeList<SkillAttribute> extra;
    if (!table_test_support::ReadTable(ExtraSkillTable(), extra)) {
        ADD_FAILURE() << "the extra skill records do not read";
        return table;
    }
    for (const REF<SkillAttribute>& record : extra.records) {
        if (table.FindAttribute(record->ID) || table.FindAttributeByGuid(record->Guid)) continue;
        table.records.push_back(record);
        table.guidMap[record->Guid] = record;
    }
    std::sort(table.records.begin(), table.records.end(),
              Tessarine::_AttributeList<SkillAttribute>::_CmpAttId);
    return table;
}

}  // namespace battle_unit_test_support
