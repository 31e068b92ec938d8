#pragma once
// The guild the hero belongs to: its values, members, applicants and skills.
// The guild subject owns it, passes the hero's name as the acting player and
// fires the events; the model tests a request locally (a toast names the
// reason), sends it, and applies the server's answers. Member and applicant
// names are compared without regard to ASCII letter case.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "net/packets/SocietyPackets.h"

namespace Tessarine {

class QMHeroUnit;
class SkillAttribute;
struct GuildSkillAtt;

// Position names by position value: none, master, elder, member.
extern const char* const c_vGuildPosition[4];

enum GuildPosition : int {
    GP_None = 0,
    GP_Master = 1,
    GP_Elder = 2,
    GP_Member = 3,
};

struct QMGuildMemberInfo {
    QMGuildMemberInfo() : contribution(0), level(0), profession(0), combatValue(0), flags(0) {}

    bool IsOnline() const { return (flags & 0x01) != 0; }
    int Position() const { return (flags >> 1) & 0x07; }
    void SetOnline(bool online) { flags = static_cast<uint8_t>(online ? (flags | 0x01) : (flags & ~0x01)); }
    void SetPosition(int position) {
        flags = static_cast<uint8_t>((flags & ~0x0E) | ((position & 0x07) << 1));
    }

    kdx_singlebyte::XString name;
    uint32_t contribution;
    uint16_t level;
    uint8_t profession;  // low four bits used
    uint32_t combatValue;
    uint8_t flags;       // bit 0 online, bits 1-3 position
};

// One guild skill slot.
struct QMGuildSkillSlot {
    QMGuildSkillSlot() : skill(), nCur(0), record(nullptr) {}

    _GUID skill;
    uint32_t nCur;                   // what the guild has put into the skill
    const SkillAttribute* record;    // found by skill; null when none
};

class QMGuild {
public:
    static constexpr unsigned short c_AskApplicantsPacket = 161;
    static constexpr unsigned short c_AskMembersPacket = 162;
    static constexpr unsigned short c_ExpelPacket = 164;
    static constexpr unsigned short c_AgreePacket = 171;
    static constexpr unsigned short c_DenyPacket = 172;
    static constexpr unsigned short c_PositionPacket = 186;
    static constexpr unsigned short c_AbdicatePacket = 187;
    static constexpr unsigned short c_AnnouncePacket = 189;
    static constexpr unsigned short c_ApplyStatePacket = 190;
    static constexpr unsigned short c_PrayPacket = 195;
    static constexpr unsigned short c_MaterialPacket = 198;
    // A member's contribution stops growing here.
    static constexpr uint32_t c_MaxContribution = 100000;
    static constexpr int c_MaxElders = 2;

    QMGuild();
    static stl::shared_ptr<QMGuild> make();

    // ---- queries ----
    bool IsGuildMaster(const kdx_singlebyte::XString& name) const;
    bool HasMember(const kdx_singlebyte::XString& name) const;
    bool FindMemberData(const kdx_singlebyte::XString& name, QMGuildMemberInfo& out) const;
    uint32_t FindMemberContribution(const kdx_singlebyte::XString& name) const;
    int GetGuildPosition(const kdx_singlebyte::XString& name) const;
    uint32_t GetMemberCount() const { return Count; }
    // The member limit of the level row numbered Lev (the last row beyond
    // the table); 0 without rows.
    uint32_t GetMaxMemberCount() const;
    // The member / applicant of that name; null when absent.
    const QMGuildMemberInfo* FindMember(const kdx_singlebyte::XString& name) const;
    const ApplicantListNetDefine* FindApplicant(const kdx_singlebyte::XString& name) const;
    // Sum of the members' combat values.
    uint64_t TotalCombatValue() const;

    // ---- requests and applied changes (true: sent or applied) ----
    bool AgreeApplicant(const kdx_singlebyte::XString& actor, const kdx_singlebyte::XString& applicant);
    bool DenyApplicant(const kdx_singlebyte::XString& actor, const kdx_singlebyte::XString& applicant, bool apply);
    bool ExpelMember(const kdx_singlebyte::XString& actor, const kdx_singlebyte::XString& member, bool apply);
    bool PublicAnnouncement(const kdx_singlebyte::XString& actor, const kdx_singlebyte::XString& text, bool apply);
    bool ChangeApplyState(const kdx_singlebyte::XString& actor, bool closed, bool apply);
    bool ChangePosition(const kdx_singlebyte::XString& actor, const kdx_singlebyte::XString& member, int position);
    bool Abdicate(const kdx_singlebyte::XString& actor, const kdx_singlebyte::XString& member);

    // ---- lists from the server ----
    void AskMemberList(QMHeroUnit* hero);
    void AskApplicantList(QMHeroUnit* hero);
    // Append one page; true for the empty page that ends the list.
    bool UpdateMemberList(const NetPacket_SynchGuildMemberList& page);
    bool UpdateApplicnatList(const NetPacket_SynchApplicantList& page);

    // ---- server changes ----
    void initByNetPacket(const NetPacket_SynchGuildInfo& info);
    bool MemberJoinGuild(const GuildMemberNetDefine& record);
    bool MemberLeave(const kdx_singlebyte::XString& name);
    bool ApplicantAdded(const NetPacket_SynchApplicant& packet);
    bool ApplicantCanceled(const kdx_singlebyte::XString& name);
    void MemberLevelChanged(const kdx_singlebyte::XString& name, int level);
    void MemberOnlineChanged(const kdx_singlebyte::XString& name, bool online);
    void MemberPositionChanged(const kdx_singlebyte::XString& name, int position);
    void MemberNameChanged(const kdx_singlebyte::XString& oldName, const kdx_singlebyte::XString& newName);
    void MemberCombatChanged(const kdx_singlebyte::XString& name, uint32_t value);
    bool MemberContributionChange(const kdx_singlebyte::XString& name, int value, int kind = 0, unsigned amount = 0);
    bool MemberTestContributionChange(const kdx_singlebyte::XString& name, int delta);

    // ---- skills ----
    void GuildSkillExp(uint32_t value, bool, unsigned int index);
    void GuildAddSkill(const _GUID& guid, const unsigned int& index);
    void RefreshSkill();
    // The row of skill group `index` that applies now (never the group's
    // first row); false when none.
    bool GetSkillAttSturct(unsigned int index, const GuildSkillAtt** out) const;
    const QMGuildSkillSlot* GetSkillInfoForIndex(unsigned int index) const;
    std::vector<_GUID> GetSkillGuid() const { return learnable; }

    // ---- activities ----
    bool Activity_TestContribution(const kdx_singlebyte::XString& actor, unsigned int index, bool checkMoney);
    bool Activity_Contribution(const kdx_singlebyte::XString& actor, unsigned int index);
    bool Activity_TestActivity_Material(const kdx_singlebyte::XString& actor, unsigned int index, bool checkMoney);
    bool Activity_ActivityMaterial(const kdx_singlebyte::XString& actor, unsigned int index, unsigned int slot);
    // The price of prayer `index` after `prayersToday` prayers (gold > 0,
    // copper < 0); the row's own price for an index past the table is not
    // asked: callers test the index first.
    static int32_t PrayerCost(unsigned int index, int prayersToday);

    // Shows the members' combat total in the guild screen.
    void UpdataTotalCombatValue();

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);

    // Higher contribution first, then online first, then the name in byte order.
    static bool _CmpMember(const QMGuildMemberInfo& a, const QMGuildMemberInfo& b);

    std::vector<QMGuildMemberInfo> members;
    std::vector<ApplicantListNetDefine> applicants;
    kdx_singlebyte::XString Name;
    kdx_singlebyte::XString Master;
    kdx_singlebyte::XString Announce;
    uint32_t Count;
    uint32_t Exp;
    uint32_t Rank;
    uint32_t Saving;
    uint8_t Lev;
    std::vector<QMGuildSkillSlot> skills;
    std::vector<_GUID> learnable;
    int64_t ClearTime;
    uint8_t Flag;  // bit 0: no applications
};

}  // namespace Tessarine
