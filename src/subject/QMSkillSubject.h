#pragma once
// The hero's learned skills and their arrangement: the five shortcut keys of
// the battle screen (key 0 the normal attack), the five passive slots, the XP
// skill and the two assist skills; the requests that change them, the
// server's answers, the passive stat bonus and the list the hero's battle
// controller casts from.

#include <cstdint>
#include <vector>

#include "base/Delegate.h"
#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "net/NetPacket.h"
#include "subject/QMSubject.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

// What changed; the event's first argument.
enum SkillEventClassify : int32_t {
    SEC_Learned = 0,
    SEC_LevelChanged = 1,
    SEC_ShortcutKey = 2,
    SEC_PassiveSlot = 3,
    SEC_XPSkill = 5,
    SEC_AfterAttack = 6,
    SEC_FamousSlot = 7,
};

class QMSkillSubject : public QMSubject {
public:
    // (what changed, skill classify, skill id or 0xFFFFFFFF, key/slot/level/value)
    typedef KDX::MultDelegate<void(SkillEventClassify, SkillClassify, unsigned int, int)> SkillEvent;

    static constexpr unsigned int c_NoSkill = 0xFFFFFFFFu;
    static constexpr unsigned int c_ShortcutKeys = 5;
    static constexpr unsigned int c_PassiveSlots = 5;
    static constexpr unsigned int c_FamousSlots = 2;
    // Key 0 and at most two follow-ups of it.
    static constexpr unsigned int c_NormalChainLength = 3;

    QMSkillSubject();
    ~QMSkillSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    const char* get_SubjectName() const override { return "Skill"; }
    int get_Version() const override { return 1; }

    // ---- requests: tested here, sent, applied when the server answers ----

    bool TestLearnSkill(const _GUID& skill);
    bool LearnSkill(const SkillAttribute* record, bool = false);
    bool UpLevelSkill(unsigned int id);
    bool SetShortcutKey(unsigned int skillId, unsigned int key);
    bool SetPassiveSkill(unsigned int skillId, unsigned int slot, bool = false);
    bool SetXPSkill(unsigned int skillId, bool = false);
    bool SetFamousSkill(unsigned int skillId, unsigned int slot, bool = false);

    // ---- the server's answers ----

    void SynchLearnNewSkill(unsigned int id);
    void SynchShortcutKey(unsigned int id, unsigned int key);
    void OnSetPassiveSkill(unsigned int id, unsigned int slot);
    void OnSetXPSkill(unsigned int id);
    void OnSetFamousSkill(unsigned int id, unsigned int slot);

    // ---- queries ----

    stl::shared_ptr<QMSkillUnit> FindSkill(unsigned int id, bool inBattle) const;
    stl::shared_ptr<QMSkillUnit> FindSkill(const _GUID& guid, bool inBattle) const;
    // The first learned skill of the line that starts with lineFirst.
    stl::shared_ptr<QMSkillUnit> FindSameTypeSkill(const _GUID& lineFirst) const;
    stl::shared_ptr<QMSkillUnit> GetConfigSkill(unsigned int key) const;
    stl::shared_ptr<QMSkillUnit> GetXPSkill() const;
    stl::shared_ptr<QMSkillUnit> GetFamousSkill(unsigned int slot) const;
    stl::shared_ptr<QMSkillUnit> GetPassiveSkill(unsigned int slot) const;
    bool HasLearnedFamousSkill() const;

    // Red dots: a set skill can be raised or a passive skill learned.
    bool IsShowNotify() const;
    bool IsShowActiveNotify() const;
    bool IsShowPassiveNotify() const;

    // ---- battle ----

    void InitBattleSkillVector();
    void ResetBattleSkills(bool full);
    // A skill cast through an item (classify 3), made once and kept.
    stl::shared_ptr<QMSkillUnit> LearnItemSkill(const SkillAttribute* record);
    // The controller reports a skill attack (skill id, its "CD").
    void AfterAttack(unsigned int a, unsigned int b);
    // Sums the passive slots' bonuses into battleData.
    void UpdateBD();

    SkillEvent event;
    std::vector<stl::shared_ptr<QMSkillUnit>> learned;
    stl::weak_ptr<QMSkillUnit> shortcuts[c_ShortcutKeys];
    stl::weak_ptr<QMSkillUnit> passives[c_PassiveSlots];
    stl::weak_ptr<QMSkillUnit> xpSkill;
    stl::weak_ptr<QMSkillUnit> famous[c_FamousSlots];
    std::vector<stl::weak_ptr<QMSkillUnit>> battleSkills;

private:
    // The first learned (or, inBattle, battle-list) unit whose record matches.
    template <class Match>
    stl::shared_ptr<QMSkillUnit> FindSkillWhere(Match match, bool inBattle) const;
    stl::shared_ptr<QMBattleUnit> OwnerUnit() const;
    bool IsLearned(unsigned int id) const { return static_cast<bool>(FindSkill(id, false)); }
    // The level, profession and not-yet-learned tests of learning and raising;
    // a refusal shows its toast (levelToast for the level).
    bool TestRequirements(const SkillAttribute& record, const char* levelToast) const;
    // The coin, gold and item tests of learning and raising; a refusal shows
    // its prompt.
    bool TestCosts(const SkillAttribute& record) const;
    // The hero can pay the record's upgrade item (the red dots' rule).
    bool HasUpItem(const SkillAttribute& record) const;
    bool CanAfford(const SkillAttribute& record) const;
    // One red dot over a profession's list and the given slots.
    bool AnyRaisable(int learnKind, const stl::weak_ptr<QMSkillUnit>* slots, unsigned int count,
                     bool withUnlearned) const;
};

void ProcessPacket_SkillShortcutKey(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_SkillLearn(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_SkillSetPassive(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_SkillSetXP(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_SkillSetFamous(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void RegisterSkillPacketHandlers();

}  // namespace Tessarine
