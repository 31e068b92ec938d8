#pragma once
// A monster on a battle field, also standing for arena and duel rivals and
// for other players shown in a battle: a battle unit made from a battle NPC
// record, with up to five configured skills, its skill units and a battle
// controller chosen by the record's kind.

#include <vector>

#include "base/shared_ptr.h"
#include "battle/BattleNpcAttribute.h"
#include "unit/QMBattleUnit.h"

namespace Tessarine {

class QMBattleNpc : public QMBattleUnit {
public:
    static constexpr unsigned kConfigSkillCount = 5;
    // The definition kind byte of a monster in a packet.
    static constexpr unsigned char kDefineKind = 1;

    // The monster in a shared pointer, its own master.
    static stl::shared_ptr<QMBattleNpc> make();

    QMBattleNpc();
    ~QMBattleNpc() override;

    // Copies the record, chooses the controller by the record's kind and,
    // unless the unit stands for a player, makes its skills; false for null.
    bool Initialize(BattleNpcAttribute* record);
    // Re-made from another record; the controller stays.
    bool ReInitByAtt(const BattleNpcAttribute* record);
    // Rebuilds the skill units from the record's first five skills.
    void initSkill();
    // Adds a skill (and, with an assist skill, a second unit of it); index
    // 0..4 also takes a configured slot.
    bool AddSkill(unsigned index, unsigned skillId, unsigned attachSkillId);

    // The unit's own record copy, or null.
    BattleNpcAttribute* GetNpcAttribute() const;

    // Whether a preloaded file is an image the texture cache takes
    // ("png", "jpg", "jpeg", "tga", "wdp", case included).
    static bool IsTextureFile(const char* path);

    bool WriteBattleUnitDefine(NetWriteStream& stream) override;
    bool ReadBattleUnitDefine(NetReadStream& stream) override;
    unsigned get_LvlDamage() const override { return 1; }
    void resetAtt() override;
    stl::shared_ptr<QMSkillUnit> GetSkillUnit(const SkillAttribute* skill) override;
    stl::shared_ptr<QMSkillUnit> GetSkillUnit(unsigned skillId) override;
    stl::shared_ptr<QMSkillUnit> GetConfigSkill(unsigned index) override;
    void PreloadSkillEffect() override;

    stl::weak_ptr<QMSkillUnit> configSkills[kConfigSkillCount];
    std::vector<stl::shared_ptr<QMSkillUnit>> skills;
    stl::weak_ptr<QMBattleNpc> self;

protected:
    // The record copy becomes the unit's record and its battle values.
    void TakeRecordCopy(const BattleNpcAttribute& record);
    // The controller drives this unit from now on.
    void TakeController(const stl::shared_ptr<BattleManager>& manager);
};

}  // namespace Tessarine
