#pragma once
// The hero's side of the guild: the guild it belongs to (the model), the
// guilds it applied to, the server's paged list of all guilds, its own
// contribution counters and daily guild flags, and the battle bonus of the
// guild's learned skills. Screens call the requests (each tests locally and
// names the reason in a toast); the server's guild packets reach it through
// the handlers; every change is announced through `event`, and guild news is
// written into the hero's guild chat channel. Names compare without case.

#include <cstdint>
#include <vector>

#include "base/Delegate.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "net/packets/SocietyPackets.h"
#include "subject/QMSubject.h"
#include "unit/QMGuild.h"

namespace Tessarine {

class SkillAttribute;

enum GuildEvent : int {
    GE_NoGuild = 0,
    GE_Applied = 1,
    GE_ApplyEnded = 2,
    GE_ApplicantDenied = 3,
    GE_Joined = 4,
    GE_MemberJoined = 5,
    GE_MemberLeft = 6,
    GE_Dismissed = 7,
    GE_Announcement = 8,
    GE_MemberChanged = 9,
    GE_ApplyState = 11,
    GE_Rank = 12,
    GE_Level = 13,
    GE_Exp = 14,
    GE_Saving = 15,
    GE_ClearTime = 16,
    GE_InfoRefreshed = 17,
    GE_ListPage = 18,
    GE_ApplicantList = 19,
    GE_ApplicantAdded = 20,
    GE_ApplicantWithdrew = 21,
    GE_MemberList = 22,
    GE_Bits = 24,
    GE_ConsumeContribution = 26,
    GE_Lottery = 30,
    GE_LotteryKind = 31,
};

class QMGuildSubject : public QMSubject {
public:
    typedef KDX::MultDelegate<void(GuildEvent, int, const kdx_singlebyte::XString&)> GuildEventT;

    static constexpr unsigned short c_CreatePacket = 158;
    static constexpr unsigned short c_ListPacket = 160;
    static constexpr unsigned short c_LeavePacket = 163;
    static constexpr unsigned short c_DismissPacket = 166;
    static constexpr unsigned short c_ApplyPacket = 167;
    static constexpr unsigned short c_CancelApplyPacket = 169;
    static constexpr unsigned short c_TalkPacket = 57;
    static constexpr unsigned short c_SureUpPacket = 201;
    static constexpr unsigned short c_TiLiPacket = 202;
    static constexpr int c_CreateCost = 500;
    static constexpr unsigned int c_MaxApplications = 3;
    // A list total above this is not a list the client keeps.
    static constexpr unsigned int c_MaxListTotal = 10000;
    // Guild functions of the tip table.
    static constexpr int c_FunctionHall = 2;
    static constexpr int c_FunctionAcademy = 4;
    // The hero's single value that says today's hall stamina was taken.
    static constexpr int c_StaminaTakenValue = 39;

    QMGuildSubject();
    ~QMGuildSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    void PrepareSerializeXml(signed char, signed char) override {}
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void FinishSerializeXml(signed char, signed char) override {}
    void OnOwnerLevelChanged(int level) override;
    void OnOwnerNameChanged(const kdx_singlebyte::XString& oldName, const kdx_singlebyte::XString& newName) override;
    void OnOwnerOnlineChanged(bool online) override;
    void OnNextDayUpdateSubject() override {}
    const char* get_SubjectName() const override { return "Guild"; }
    int get_Version() const override { return 1; }

    // ---- requests (true: sent, or the model's operation returned true) ----
    bool CreateNewGuild(const kdx_singlebyte::XString& name);
    bool ApplyGuild(const kdx_singlebyte::XString& name, bool apply);
    bool CancelApply(const kdx_singlebyte::XString& name, bool apply);
    bool AgreeApplicant(const kdx_singlebyte::XString& name);
    bool DenyApplicant(const kdx_singlebyte::XString& name, bool apply);
    bool LeaveGuild();
    bool ExpelMember(const kdx_singlebyte::XString& name, bool apply);
    bool DismissGuild();
    bool Talk(const kdx_singlebyte::XString& text);
    bool PublicAnnouncement(const kdx_singlebyte::XString& text, bool apply);
    bool ChangeApplyState(bool forbid, bool apply);
    bool ChangePosition(const kdx_singlebyte::XString& name, int position);
    bool Abdicate(const kdx_singlebyte::XString& name);
    bool AskGuildList(int kind, unsigned int start);
    bool AskApplicantList();
    bool AskMemberList();
    bool Activity_TestContribution(unsigned int kind, bool pay);
    bool Activity_Contribution(unsigned int kind);
    bool Activity_TestMaterial(unsigned int kind, bool pay, unsigned int slot);
    bool Activity_Material(unsigned int kind, unsigned int slot);
    bool SureUp();
    bool OnGetTiLi();

    // ---- queries ----
    bool HasGuild() const { return static_cast<bool>(guild); }
    stl::shared_ptr<QMGuild> GetGuild() const { return guild; }
    kdx_singlebyte::XString GetGuildName() const;
    bool IsGuildMaster() const;
    bool HasApplyGuild(const kdx_singlebyte::XString& name) const;
    uint32_t get_ConsumeContribution() const { return consumeContribution; }
    bool TestChgBit(unsigned int bit, bool want) const;
    // The translated "宗主" / "长老" of the named member, else empty.
    kdx_singlebyte::XString GetGuildPosition(const kdx_singlebyte::XString& name) const;
    bool IsStartFunction(int function) const;
    uint32_t GetSkillUpForGuildLevel(unsigned int slot, const SkillAttribute* skill) const;
    // Whether one of the guild's usable skills is of that family
    // (SkillAttribute::FamilyGuid); never for the null GUID.
    bool IsStudySkill(const _GUID& family) const;
    void UpdataTotalCombatValue();
    // The hero's show name: "me" in every comparison.
    kdx_singlebyte::XString MyName() const;

    // Red dots: today's hall stamina not taken; applicants wait for the master.
    bool IsShowStationNotify() const;
    bool IsShowCheck() const;
    bool IsShowNotify() const { return IsShowStationNotify() || IsShowCheck(); }

    // ---- replies applied ----
    void UpdateGuildInfo(const NetPacket_SynchGuildInfo& packet);
    void UpdateGuildList(const NetPacket_SynchGuildList& page);
    void UpdateApplicantList(const NetPacket_SynchApplicantList& page);
    void UpdateMemberList(const NetPacket_SynchGuildMemberList& page);
    void MemberLeaveGuild(const kdx_singlebyte::XString& name);
    void MemberBeExpeled(const kdx_singlebyte::XString& name);
    void GuildDismissed();
    void ApplyDenied(const kdx_singlebyte::XString& name);
    void ApplicantAdded(const NetPacket_SynchApplicant& packet);
    void ApplicantCanceled(const kdx_singlebyte::XString& name);
    void MemberJoinGuild(const GuildMemberNetDefine& member);
    void UpdateGuildLevel(int level);
    void UpdateGuildExp(uint32_t exp);
    void UpdateGuildRank(uint32_t rank);
    void MemberLevelChanged(const kdx_singlebyte::XString& name, int level);
    void MemberOnlineChanged(const kdx_singlebyte::XString& name, bool online);
    void MemberContributionChanged(const kdx_singlebyte::XString& name, int value, unsigned int amount, int kind,
                                   int shown);
    void MemberPositionChanged(const kdx_singlebyte::XString& name, int position);
    void MemberCombatChanged(const kdx_singlebyte::XString& name, uint32_t value);
    void MemberNameChanged(const kdx_singlebyte::XString& oldName, const kdx_singlebyte::XString& newName);
    void ChgContribution(uint32_t value);
    void ChgBit(int32_t mask, bool, bool);
    void UpdataQiFuNum(int32_t count);
    void Activity_LotteryOnAward(int prize, int kind, int value);
    void UpdateGuildSavingContribution(uint32_t value);
    void UpdateGuildClearTime(int64_t time);
    void UpdateGuildSkillLevel(const _GUID& guid, unsigned int slot);
    void UpdateGuildSkillExp(uint32_t exp, unsigned int slot);

    // Re-sums the battle bonus of the guild's usable skills.
    void UpdateBD();

    GuildEventT event;
    std::vector<kdx_singlebyte::XString> applications;
    std::vector<kdx_singlebyte::XString> rankingNames;
    std::vector<GuildListNetDefine> guildList;
    int32_t bits;
    uint32_t consumeContribution;
    int32_t qiFuNum;  // prayers made today
    stl::shared_ptr<QMGuild> guild;
    uint32_t contribution;
    uint32_t listStamp;
    uint32_t lastListStart;
};

}  // namespace Tessarine
