#pragma once
// The rule objects of a battle scene, each created from a 64-bit class id:
// the pass condition (the text and time limit the battle screen shows), the
// hero-in-area effectors (act when the hero walks into a numbered area) and
// the battle-end effector (a family without kinds).

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/BattleStageAttribute.h"
#include "battle/BattleTypes.h"
#include "tables/Attributes.h"

namespace Tessarine {

class BattleNpcAttribute;

// The time text of the descriptions: "1小时1分", "1分30秒", "59秒"; seconds
// are left out from one hour on; 0 gives an empty text.
kdx_singlebyte::XString TimeConvert_Word(int seconds);

class BattlePassCondition : public AuxIUnknown<BattlePassCondition, VIUnknown, true, _AuxAllocator> {
public:
    BattlePassCondition() : ClassID(0), desc() {}
    ~BattlePassCondition() override {}

    // The success text the battle screen shows; progress counts what is done.
    virtual kdx_singlebyte::XString GetDescription(int progress);
    // The time limit in seconds; 0 none.
    virtual unsigned int GetTimeCondition() const { return 0; }
    virtual bool isTimeCondition() const { return false; }
    virtual REF<BattlePassCondition> Clone() const = 0;
    // Moves "ID" (the class id) and "desc"; kinds add their keys.
    virtual bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);
    virtual bool IsValid() const { return true; }

    // Registers the kinds in their fixed order; once, at start-up.
    static void RegisterEffectors();
    // A new condition of the kind registered under id; null (and a log line)
    // for an unknown id.
    static REF<BattlePassCondition> CreateCondition(unsigned long long id);

    unsigned long long ClassID;
    kdx_singlebyte::XString desc;
};

// Kill a number of monsters (or all), of one kind or any, maybe in a time.
class BattlePassCondition_KillMonsters : public BattlePassCondition {
public:
    static constexpr unsigned long long CLASS_ID = 0xC0B78A3B5260DAE7ULL;

    BattlePassCondition_KillMonsters() : Amount(0), Monster(), Secs(0) {}

    // Builds "desc" on the first call when it is empty (the monster's name
    // from the store's battle NPC table) and keeps it; adds "：progress /
    // Amount" when Amount is not 0.
    kdx_singlebyte::XString GetDescription(int progress) override;
    unsigned int GetTimeCondition() const override { return Secs; }
    bool isTimeCondition() const override { return Secs != 0; }
    REF<BattlePassCondition> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsValid() const override { return true; }
    bool QueryInterface(KDX_IID iid, void** out) override;

    // The text "desc" is built from when the file gives none, with the
    // monster named from npcs (null: the store's battle NPC table).
    kdx_singlebyte::XString BuildDescription(const _AttributeList<BattleNpcAttribute>* npcs = nullptr) const;
    // The monster's name: "敌人" for the null GUID (no table is read),
    // "未知敌人" when the table has no such record, "无名敌人" when its name
    // is empty (all translated). npcs null: the store's battle NPC table.
    static kdx_singlebyte::XString TargetName(const _GUID& monster,
                                              const _AttributeList<BattleNpcAttribute>* npcs = nullptr);

    uint32_t Amount;  // 0 all
    _GUID Monster;    // a BattleNpcAttribute; null for any enemy
    uint32_t Secs;    // 0 no time limit
};

// Survive a time (SucOrFail true) or win within it (false).
class BattlePassCondition_TimeLimit : public BattlePassCondition {
public:
    static constexpr unsigned long long CLASS_ID = 0x23C97FF05260EE7FULL;

    BattlePassCondition_TimeLimit() : Secs(0), SucOrFail(false), Amount(0) {}

    // Replaces a non-empty "desc" by the time text; an empty one stays empty.
    kdx_singlebyte::XString GetDescription(int progress) override;
    unsigned int GetTimeCondition() const override { return Secs; }
    bool isTimeCondition() const override { return true; }
    REF<BattlePassCondition> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsValid() const override { return Secs != 0; }
    bool QueryInterface(KDX_IID iid, void** out) override;

    uint32_t Secs;
    bool SucOrFail;
    uint32_t Amount;
};

class BattleHeroInAreaEffector : public AuxIUnknown<BattleHeroInAreaEffector, VIUnknown, true, _AuxAllocator> {
public:
    BattleHeroInAreaEffector() : ClassID(0) {}
    ~BattleHeroInAreaEffector() override {}

    // The hero reached the scene's area number area.
    virtual void OnTrigger(const stl::shared_ptr<BattleUnitsManager>& field, unsigned int area) {}
    virtual REF<BattleHeroInAreaEffector> Clone() const = 0;
    // Moves "ID" (the class id); kinds add their keys.
    virtual bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);

    static void RegisterEffectors();
    // A new effector of the kind registered under id; null (and a log line)
    // for an unknown id.
    static REF<BattleHeroInAreaEffector> CreateEffector(unsigned long long id);

    unsigned long long ClassID;
};

// Asks the server for the next wave when the hero reaches its area.
class BattleHeroInAreaEffector_RefreshNextWave : public BattleHeroInAreaEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x66B2CE8253A1715AULL;
    // The next-wave request; it carries the area number.
    static constexpr unsigned short kNextWavePacketId = 296;

    BattleHeroInAreaEffector_RefreshNextWave() : Area(0) {}

    // Sends the request when area is this effector's Area; the field is not used.
    void OnTrigger(const stl::shared_ptr<BattleUnitsManager>& field, unsigned int area) override;
    REF<BattleHeroInAreaEffector> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool QueryInterface(KDX_IID iid, void** out) override;

    uint32_t Area;
    std::vector<MonsterFlashAtt> Flash;  // sorted by P, highest first; kept, not used
};

// The battle-end family: its registry exists but no kind is registered, so
// every "BattleEnd" element yields no object.
class BattleEndEffector : public AuxIUnknown<BattleEndEffector, VIUnknown, true, _AuxAllocator> {
public:
    BattleEndEffector() : ClassID(0) {}
    ~BattleEndEffector() override {}

    virtual REF<BattleEndEffector> Clone() const = 0;
    // Moves "ID" (the class id).
    virtual bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);

    // Null (and a log line) for an unknown id, which is every id.
    static REF<BattleEndEffector> CreateEffector(unsigned long long id);

    unsigned long long ClassID;
};

}  // namespace Tessarine
