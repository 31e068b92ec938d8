// The guild model: local tests of the player's requests, the request
// packets, and the server's answers applied to the lists and values.

#include "unit/QMGuild.h"

#include <algorithm>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "battle/SkillAttribute.h"
#include "net/NetPacket.h"
#include "subject/QMGuildSubject.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

// Indexed by position number, with the "none" entry at 0.
const char* const c_vGuildPosition[4] = {"无", "宗主", "长老", "门众"};

namespace qmguild_detail {

using kdx_singlebyte::XString;

// These are kept untranslated; ShowToast translates them at the moment they are shown.
const char* const c_TooLowText = "你的职位过低，不能执行此操作";
const char* const c_AlreadyMemberText = "该玩家已经是宗门成员了";
const char* const c_NotApplicantText = "该玩家并未申请加入宗门";

void ShowToast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

void Send(NetPacket& packet) {
    // Without an app delegate the packet is dropped silently. A request method that returns true
    // therefore says that its local tests passed, not that anything reached the server.
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

void SendString(unsigned short id, const XString& text) {
    NetPacket_String packet(id);
    packet.str1 = text;
    Send(packet);
}

// Names are compared without regard to case. Every member, applicant and master lookup goes
// through here, so two spellings that differ only in case count as one player.
bool SameName(const XString& a, const XString& b) {
    return KDX::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Master or elder. Position 0 ("none") is not a seat and has no rights.
bool IsManagingPosition(int position) {
    return position == GP_Master || position == GP_Elder;
}

// The actor may manage the guild: an actor who is no member is refused
// silently, a member below elder with the toast.
bool CanManage(const QMGuild& guild, const XString& actor) {
    // The rights come from the actor's entry in the member list, so while that list is empty, as
    // just after AskMemberList, nobody can manage.
    const QMGuildMemberInfo* me = guild.FindMember(actor);
    if (!me) return false;
    if (!IsManagingPosition(me->Position())) {
        ShowToast(c_TooLowText);
        return false;
    }
    return true;
}

// The name asked to join and is no member yet; else the toast says which.
bool IsWaitingApplicant(const QMGuild& guild, const XString& applicant) {
    // Membership is tested first, so a name found in both lists gets the "already a member" toast.
    if (guild.HasMember(applicant)) {
        ShowToast(c_AlreadyMemberText);
        return false;
    }
    if (!guild.FindApplicant(applicant)) {
        ShowToast(c_NotApplicantText);
        return false;
    }
    return true;
}

// Returns a borrowed pointer, null when there is no app or no hero; callers must test it and not
// keep it.
QMHeroUnit* LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero().get() : nullptr;
}

_AttributeList<SkillAttribute>& SkillTable() {
    return AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml");
}

const SkillAttribute* FindSkill(const _GUID& guid) {
    // A default GUID marks a slot without a skill and is answered without touching the table.
    if (guid == _GUID()) return nullptr;
    return SkillTable().FindAttributeByGuid(guid);
}

// A linear search that gives the first match or end(). The iterator dies with the next insertion,
// removal or sort of the list, so callers use it at once.
template <class Record>
typename std::vector<Record>::iterator FindByName(std::vector<Record>& records, const XString& name) {
    return std::find_if(records.begin(), records.end(),
                        [&name](const Record& r) { return SameName(r.name, name); });
}

template <class Record>
typename std::vector<Record>::const_iterator FindByName(const std::vector<Record>& records,
                                                        const XString& name) {
    return std::find_if(records.begin(), records.end(),
                        [&name](const Record& r) { return SameName(r.name, name); });
}

QMGuildMemberInfo FromRecord(const GuildMemberNetDefine& record) {
    QMGuildMemberInfo info;
    info.name = record.name;
    info.contribution = record.contribution;
    info.level = record.level;
    info.profession = record.profession;
    info.flags = record.flags;
    info.combatValue = record.combatValue;
    return info;
}

// Money for an activity of that price (gold > 0, copper < 0, 0 free); a
// shortage opens the matching purchase prompt.
bool TestPrice(QMHeroUnit& hero, int32_t cost) {
    AppDelegate* app = sharedAppDelegate();
    if (cost >= 1) {
        // Both currencies are tested with a negative change. A cost of 50 becomes -50 gold, while
        // a cost of -2000 already has the right sign and goes through unchanged as copper.
        if (hero.TestChgCurrency(MoneyClassify_Gold, -cost)) return true;
        if (app) app->notifyChargeGold("%s", __language_translate_utf8("元宝不足"));
        return false;
    }
    if (cost < 0) {
        if (hero.TestChgCurrency(MoneyClassify_Copper, cost)) return true;
        if (app) app->notifyChargeCoin("%s", __language_translate_utf8("铜币不足"));
        return false;
    }
    return true;
}

}  // namespace qmguild_detail

using kdx_singlebyte::XString;

QMGuild::QMGuild() : Count(0), Exp(0), Rank(0), Saving(0), Lev(1), ClearTime(0), Flag(0) {}

stl::shared_ptr<QMGuild> QMGuild::make() {
    return stl::shared_ptr<QMGuild>::make();
}

// ---- queries ----

bool QMGuild::IsGuildMaster(const XString& name) const {
    // The empty-name test matters before the guild data has arrived: Master is empty then, and an
    // empty name would match it.
    return !name.IsEmpty() && qmguild_detail::SameName(name, Master);
}

// The result points into the members vector and is valid only until that list changes; use
// FindMemberData for a copy that outlives such a change.
const QMGuildMemberInfo* QMGuild::FindMember(const XString& name) const {
    std::vector<QMGuildMemberInfo>::const_iterator it = qmguild_detail::FindByName(members, name);
    return it == members.end() ? nullptr : &*it;
}

const ApplicantListNetDefine* QMGuild::FindApplicant(const XString& name) const {
    std::vector<ApplicantListNetDefine>::const_iterator it = qmguild_detail::FindByName(applicants, name);
    return it == applicants.end() ? nullptr : &*it;
}

bool QMGuild::HasMember(const XString& name) const {
    return FindMember(name) != nullptr;
}

bool QMGuild::FindMemberData(const XString& name, QMGuildMemberInfo& out) const {
    const QMGuildMemberInfo* member = FindMember(name);
    if (!member) return false;
    out = *member;
    return true;
}

uint32_t QMGuild::FindMemberContribution(const XString& name) const {
    const QMGuildMemberInfo* member = FindMember(name);
    // Zero stands both for a stranger and for a member who has contributed nothing.
    return member ? member->contribution : 0;
}

int QMGuild::GetGuildPosition(const XString& name) const {
    const QMGuildMemberInfo* member = FindMember(name);
    return member ? member->Position() : GP_None;
}

uint32_t QMGuild::GetMaxMemberCount() const {
    const std::vector<GuildLevelAtt>& rows = theAtt.guildLevels;
    if (rows.empty()) return 0;
    // The level is the row index itself, held to the last row: with 11 rows, level 15 reads row
    // 10. An empty table gives a limit of 0, which makes AgreeApplicant refuse everyone as if the
    // guild were full.
    const size_t row = std::min(static_cast<size_t>(Lev), rows.size() - 1);
    return rows[row].maxMembers > 0 ? static_cast<uint32_t>(rows[row].maxMembers) : 0;
}

uint64_t QMGuild::TotalCombatValue() const {
    // Summed in 64 bits, because the values of many strong members together can exceed 32 bits.
    uint64_t total = 0;
    for (const QMGuildMemberInfo& member : members) total += member.combatValue;
    return total;
}

// ---- requests and applied changes ----

bool QMGuild::AgreeApplicant(const XString& actor, const XString& applicant) {
    // Capacity is tested before rights, so even an actor without rights sees the "full" toast.
    // Nothing moves between the lists here; the applicant becomes a member when MemberJoinGuild is
    // called.
    if (members.size() >= GetMaxMemberCount()) {
        qmguild_detail::ShowToast("不能再加入更多的成员了");
        return false;
    }
    if (!qmguild_detail::CanManage(*this, actor)) return false;
    if (!qmguild_detail::IsWaitingApplicant(*this, applicant)) return false;
    qmguild_detail::SendString(c_AgreePacket, applicant);
    return true;
}

bool QMGuild::DenyApplicant(const XString& actor, const XString& applicant, bool apply) {
    // With apply set, the change is made to the local list with no test of rights and no packet,
    // and actor is ignored. Without it, the request is tested and sent while the list stays as it
    // is. ExpelMember, PublicAnnouncement and ChangeApplyState follow the same pattern.
    if (apply) return ApplicantCanceled(applicant);
    if (!qmguild_detail::CanManage(*this, actor)) return false;
    if (!qmguild_detail::IsWaitingApplicant(*this, applicant)) return false;
    qmguild_detail::SendString(c_DenyPacket, applicant);
    return true;
}

bool QMGuild::ExpelMember(const XString& actor, const XString& member, bool apply) {
    if (apply) {
        std::vector<QMGuildMemberInfo>::iterator it = qmguild_detail::FindByName(members, member);
        if (it == members.end()) return false;
        members.erase(it);
        // Count is taken from the list after the removal, and the shown combat total must follow
        // because it includes each member.
        Count = static_cast<uint32_t>(members.size());
        UpdataTotalCombatValue();
        return true;
    }
    if (!qmguild_detail::CanManage(*this, actor)) return false;
    const QMGuildMemberInfo* target = FindMember(member);
    if (!target) {
        qmguild_detail::ShowToast("该玩家不是宗门成员");
        return false;
    }
    // The master is recognised by name or by position, because Master and the member entries are
    // filled by different server messages and one may arrive before the other.
    if (IsGuildMaster(member) || target->Position() == GP_Master) {
        qmguild_detail::ShowToast("宗主不能被开除");
        return false;
    }
    qmguild_detail::SendString(c_ExpelPacket, member);
    return true;
}

bool QMGuild::PublicAnnouncement(const XString& actor, const XString& text, bool apply) {
    if (apply) {
        Announce = text;
        return true;
    }
    if (!qmguild_detail::CanManage(*this, actor)) return false;
    qmguild_detail::SendString(c_AnnouncePacket, text);
    return true;
}

bool QMGuild::ChangeApplyState(const XString& actor, bool closed, bool apply) {
    if (apply) {
        // Bit 0x01 means applications are closed, and the other bits must survive: opening a guild
        // whose Flag is 0x05 leaves 0x04.
        Flag = static_cast<uint8_t>(closed ? (Flag | 0x01) : (Flag & ~0x01));
        return true;
    }
    if (!qmguild_detail::CanManage(*this, actor)) return false;
    NetPacket_Int packet(c_ApplyStatePacket);
    packet.n1 = closed ? 1 : 0;
    qmguild_detail::Send(packet);
    return true;
}

bool QMGuild::ChangePosition(const XString& actor, const XString& member, int position) {
    // Only elder and ordinary member can be assigned here; any other number is refused without a
    // toast, as are unknown names below.
    if (position != GP_Elder && position != GP_Member) return false;
    const QMGuildMemberInfo* target = FindMember(member);
    if (!target) return false;
    const QMGuildMemberInfo* me = FindMember(actor);
    if (!me) return false;
    // A member may only hand out seats numbered above their own. An elder naming another elder
    // fails because mine equals position, and the master cannot be changed by either mark, name or
    // position.
    const int mine = me->Position();
    // The master's seat only moves by abdication.
    if (!qmguild_detail::IsManagingPosition(mine) || mine >= position || target->Position() == GP_Master ||
        IsGuildMaster(member)) {
        qmguild_detail::ShowToast(qmguild_detail::c_TooLowText);
        return false;
    }
    if (position == GP_Elder) {
        int elders = 0;
        for (const QMGuildMemberInfo& m : members) {
            // The count stops as soon as it reaches c_MaxElders, since one more appointment would
            // exceed the limit.
            if (m.Position() == GP_Elder && ++elders >= c_MaxElders) {
                qmguild_detail::ShowToast("长老数量已达到最大");
                return false;
            }
        }
    }
    NetPacket_IntString packet(c_PositionPacket);
    packet.n1 = position;
    packet.str1 = member;
    qmguild_detail::Send(packet);
    return true;
}

bool QMGuild::Abdicate(const XString& actor, const XString& member) {
    // Unknown names are refused silently; only a real member who is not the master gets the toast.
    // The seat itself moves later, when MemberPositionChanged sets Master.
    if (!HasMember(member)) return false;
    if (!HasMember(actor)) return false;
    if (!IsGuildMaster(actor)) {
        qmguild_detail::ShowToast("只有宗主才能执行此操作");
        return false;
    }
    qmguild_detail::SendString(c_AbdicatePacket, member);
    return true;
}

// ---- lists from the server ----

void QMGuild::AskMemberList(QMHeroUnit* hero) {
    if (!hero) return;
    // Cleared before asking because UpdateMemberList merges pages by name: members who have left
    // would otherwise stay in the list. hero serves only as a test that one exists.
    members.clear();
    NetPacket_Null packet(c_AskMembersPacket);
    qmguild_detail::Send(packet);
}

void QMGuild::AskApplicantList(QMHeroUnit* hero) {
    if (!hero) return;
    // Emptied for the same reason as the member list, so that withdrawn applications disappear.
    applicants.clear();
    NetPacket_Null packet(c_AskApplicantsPacket);
    qmguild_detail::Send(packet);
}

bool QMGuild::UpdateMemberList(const NetPacket_SynchGuildMemberList& page) {
    // The list arrives in pages, and a page with no entries marks the end. Pages of 3, 2 and 0 new
    // members return false, false and true and leave Count at 5. The count is held to c_MaxMembers
    // so that a larger figure in the packet cannot read past the array.
    const unsigned count = std::min<unsigned>(page.count, NetPacket_SynchGuildMemberList::c_MaxMembers);
    if (count == 0) {
        Count = static_cast<uint32_t>(members.size());
        UpdataTotalCombatValue();
        // Sorting waits for the end mark; until then new members stand in order of arrival.
        std::sort(members.begin(), members.end(), _CmpMember);
        return true;
    }
    for (unsigned i = 0; i < count; ++i) {
        const GuildMemberNetDefine& record = page.members[i];
        // A name sent twice stays one member, with the later values.
        std::vector<QMGuildMemberInfo>::iterator it = qmguild_detail::FindByName(members, record.name);
        if (it != members.end())
            *it = qmguild_detail::FromRecord(record);
        else
            members.push_back(qmguild_detail::FromRecord(record));
    }
    return false;
}

bool QMGuild::UpdateApplicnatList(const NetPacket_SynchApplicantList& page) {
    const unsigned count = std::min<unsigned>(page.count, NetPacket_SynchApplicantList::c_MaxApplicants);
    // The empty page ends this list too, but applicants are neither counted nor sorted and stay in
    // order of arrival.
    if (count == 0) return true;
    for (unsigned i = 0; i < count; ++i) {
        const ApplicantListNetDefine& record = page.applicants[i];
        std::vector<ApplicantListNetDefine>::iterator it =
            qmguild_detail::FindByName(applicants, record.name);
        if (it != applicants.end())
            *it = record;
        else
            applicants.push_back(record);
    }
    return false;
}

// ---- server changes ----

void QMGuild::initByNetPacket(const NetPacket_SynchGuildInfo& info) {
    Name = info.name;
    Master = info.master;
    Announce = info.announcement;
    Lev = info.level;
    Exp = info.experience;
    // The server's figure holds until a list change replaces it with the size of members. The two
    // lists themselves are not touched by this packet.
    Count = info.memberCount;
    Rank = info.rank;
    Saving = info.savings;
    ClearTime = static_cast<int64_t>(info.clearTime);

    skills.clear();
    const size_t pairs = std::min<size_t>(info.skills.size(), NetPacket_SynchGuildInfo::c_MaxSkills);
    for (size_t i = 0; i < pairs; ++i) {
        const NetPacket_SynchGuildInfo::Skill& pair = info.skills[i];
        // A slot is added even when the skill id is unknown, because the slot's index is what
        // pairs it with a row of guildSkillFirstRows. Skipping one would shift all the slots after
        // it.
        QMGuildSkillSlot slot;
        slot.nCur = pair.progress;
        if (const SkillAttribute* found = qmguild_detail::SkillTable().FindAttribute(pair.skillId)) {
            // The slot names the skill by its first level.
            slot.skill = found->FamilyGuid();
            slot.record = qmguild_detail::FindSkill(slot.skill);
        }
        skills.push_back(slot);
    }
    // Must come after both Lev and skills are set, since learnable is worked out from the two.
    RefreshSkill();
}

bool QMGuild::MemberJoinGuild(const GuildMemberNetDefine& record) {
    // A name already listed is left with its present values, and false tells the caller that
    // nothing was added.
    if (HasMember(record.name)) return false;
    const QMGuildMemberInfo info = qmguild_detail::FromRecord(record);
    members.insert(std::upper_bound(members.begin(), members.end(), info, _CmpMember), info);
    Count = static_cast<uint32_t>(members.size());
    UpdataTotalCombatValue();
    // Sorting the whole list also settles changes such as those of MemberOnlineChanged, which
    // alter a sort key without sorting.
    std::sort(members.begin(), members.end(), _CmpMember);
    // The new member may still stand among the applicants; a result of false here just means there
    // was no application.
    ApplicantCanceled(record.name);
    return true;
}

bool QMGuild::MemberLeave(const XString& name) {
    std::vector<QMGuildMemberInfo>::iterator it = qmguild_detail::FindByName(members, name);
    // An unknown name is no failure: Count and the total are refreshed and the result is still
    // true.
    if (it != members.end()) members.erase(it);
    Count = static_cast<uint32_t>(members.size());
    UpdataTotalCombatValue();
    return true;
}

bool QMGuild::ApplicantAdded(const NetPacket_SynchApplicant& packet) {
    std::vector<ApplicantListNetDefine>::iterator it =
        qmguild_detail::FindByName(applicants, packet.applicant.name);
    // A repeated application updates the existing entry in place, and false tells the caller that
    // the list did not grow.
    if (it != applicants.end()) {
        it->level = packet.applicant.level;
        it->profession = packet.applicant.profession;
        return false;
    }
    applicants.push_back(packet.applicant);
    return true;
}

bool QMGuild::ApplicantCanceled(const XString& name) {
    std::vector<ApplicantListNetDefine>::iterator it = qmguild_detail::FindByName(applicants, name);
    if (it == applicants.end()) return false;
    applicants.erase(it);
    return true;
}

void QMGuild::MemberLevelChanged(const XString& name, int level) {
    if (name.IsEmpty()) return;
    std::vector<QMGuildMemberInfo>::iterator it = qmguild_detail::FindByName(members, name);
    if (it != members.end()) it->level = static_cast<uint16_t>(level);
}

void QMGuild::MemberOnlineChanged(const XString& name, bool online) {
    if (name.IsEmpty()) return;
    std::vector<QMGuildMemberInfo>::iterator it = qmguild_detail::FindByName(members, name);
    // IsOnline is part of the sort order, but the list keeps its order here until a later call
    // sorts it.
    if (it != members.end()) it->SetOnline(online);
}

void QMGuild::MemberPositionChanged(const XString& name, int position) {
    if (name.IsEmpty()) return;
    std::vector<QMGuildMemberInfo>::iterator it = qmguild_detail::FindByName(members, name);
    if (it == members.end()) return;
    // Only the low three bits carry the position, so 0x09 is stored as 1.
    it->SetPosition(position & 0x07);
    // Master has to follow the seat because IsGuildMaster compares names. The former holder's own
    // position is not changed here.
    if ((position & 0x07) == GP_Master) Master = name;
}

void QMGuild::MemberNameChanged(const XString& oldName, const XString& newName) {
    if (oldName.IsEmpty()) return;
    std::vector<QMGuildMemberInfo>::iterator it = qmguild_detail::FindByName(members, oldName);
    if (it == members.end()) return;
    it->name = newName;
    // Without this the master would fail IsGuildMaster after a rename, since Master would keep the
    // old name.
    if (it->Position() == GP_Master) Master = newName;
}

void QMGuild::MemberCombatChanged(const XString& name, uint32_t value) {
    std::vector<QMGuildMemberInfo>::iterator it = qmguild_detail::FindByName(members, name);
    if (it == members.end()) return;
    it->combatValue = value;
    UpdataTotalCombatValue();
}

bool QMGuild::MemberContributionChange(const XString& name, int value, int, unsigned) {
    // The server's figure for a known member; the request-side limits and
    // their toasts were tested before the request went out.
    std::vector<QMGuildMemberInfo>::iterator it = qmguild_detail::FindByName(members, name);
    if (it == members.end()) return false;
    // The value is the new total, not a difference, and a negative one is stored as 0.
    // Contribution is the first sort key, so the list is sorted right after.
    it->contribution = value > 0 ? static_cast<uint32_t>(value) : 0;
    std::sort(members.begin(), members.end(), _CmpMember);
    return true;
}

bool QMGuild::MemberTestContributionChange(const XString& name, int delta) {
    const QMGuildMemberInfo* member = FindMember(name);
    if (!member) return false;
    // A gain is always allowed for a member; at the maximum the toast only informs that personal
    // contribution no longer grows.
    if (delta >= 1) {
        if (member->contribution >= c_MaxContribution)
            qmguild_detail::ShowToast("你的贡献值已达到最大，将只增加宗门经验而不增加个人贡献值");
        return true;
    }
    // The sum is done in signed 64 bits. A contribution of 100 with a delta of -150 gives -50 and
    // is refused, where unsigned arithmetic would wrap to a huge positive number. A delta of 0
    // passes.
    if (static_cast<int64_t>(member->contribution) + delta >= 0) return true;
    qmguild_detail::ShowToast("你的贡献值不足");
    return false;
}

// ---- skills ----

void QMGuild::GuildSkillExp(uint32_t value, bool, unsigned int index) {
    // Only the progress changes, so learnable needs no refresh; an index without a slot is
    // ignored.
    if (index < skills.size()) skills[index].nCur = value;
}

void QMGuild::GuildAddSkill(const _GUID& guid, const unsigned int& index) {
    // This fills an existing slot and never adds one. The slot's progress is kept, and record must
    // change together with skill because the row search reads the level from it.
    if (guid == _GUID() || index >= skills.size()) return;
    skills[index].skill = guid;
    skills[index].record = qmguild_detail::FindSkill(guid);
    RefreshSkill();
}

void QMGuild::RefreshSkill() {
    // Rebuilt from nothing each time, so it has to be called whenever Lev or the slots change.
    // Slots whose skill is not in the table are passed over.
    learnable.clear();
    for (unsigned int i = 0; i < skills.size(); ++i) {
        if (!qmguild_detail::FindSkill(skills[i].skill)) continue;
        const GuildSkillAtt* row = nullptr;
        if (GetSkillAttSturct(i, &row) && row->value2 <= static_cast<int32_t>(Lev))
            learnable.push_back(skills[i].skill);
    }
}

bool QMGuild::GetSkillAttSturct(unsigned int index, const GuildSkillAtt** out) const {
    const std::vector<GuildSkillAtt>& keys = theAtt.guildSkillFirstRows;
    if (index >= skills.size() || index >= keys.size()) return false;
    const auto found = theAtt.guildSkillsById.find(static_cast<uint32_t>(keys[index].id));
    if (found == theAtt.guildSkillsById.end()) return false;
    const std::vector<GuildSkillAtt>& rows = found->second;
    // Row 0 is not searched below, so a skill needs at least two rows to give a result.
    if (rows.size() < 2) return false;
    const SkillAttribute* record = skills[index].record;
    if (!record) return false;
    // Searches from the last row down and takes the first that fits. With Lev 3, a skill of level
    // 10 and rows 1 to 3 holding value2 of 1, 3, 5 and value3 of 10, 20, 30, row 3 fails on 5 > 3
    // and row 2 is returned. Stopping at 1 also keeps the unsigned counter from wrapping.
    for (size_t r = rows.size() - 1; r >= 1; --r) {
        const GuildSkillAtt& row = rows[r];
        if (row.value2 <= static_cast<int32_t>(Lev) &&
            static_cast<int64_t>(row.value3) >= static_cast<int64_t>(record->Level)) {
            if (out) *out = &row;
            return true;
        }
    }
    return false;
}

const QMGuildSkillSlot* QMGuild::GetSkillInfoForIndex(unsigned int index) const {
    return index < skills.size() ? &skills[index] : nullptr;
}

// ---- activities ----

int32_t QMGuild::PrayerCost(unsigned int index, int prayersToday) {
    const std::vector<GuildContributionAtt>& rows = theAtt.guildContributions;
    if (index >= rows.size()) return 0;
    const std::vector<int>& list = theAtt.guildQiFuList;
    // The list is read by the number of prayers already made. With a list of 10, 20, 30, two
    // prayers give 20, while none, or four, fall back to the row's own price.
    if (prayersToday >= 1 && static_cast<size_t>(prayersToday) <= list.size())
        return list[static_cast<size_t>(prayersToday) - 1];
    return rows[index].value3;
}

bool QMGuild::Activity_TestContribution(const XString& actor, unsigned int index, bool checkMoney) {
    if (actor.IsEmpty()) return false;
    QMHeroUnit* hero = qmguild_detail::LeadHero();
    if (!hero) return false;
    if (index >= theAtt.guildContributions.size()) return false;

    const int n = hero->guildSubject ? hero->guildSubject->qiFuNum : 0;
    // Without VIP rows there is no prayer allowance to test against.
    const std::vector<VipCapability>& vip = theAtt.vipCapabilities;
    if (vip.empty()) return false;
    // The hero's VIP level is its single value; its role record's stays 0.
    const size_t vipRow = std::min(static_cast<size_t>(hero->get_SingleValue(SVC_Vip)), vip.size() - 1);
    if (n >= vip[vipRow].guildContributionCount) {
        qmguild_detail::ShowToast("已经达到最大祈福次数！");
        return false;
    }
    // Money is tested before contribution, so a player short of both sees the purchase prompt.
    // With checkMoney false, the price is not looked at and no prompt opens.
    if (checkMoney && !qmguild_detail::TestPrice(*hero, PrayerCost(index, n))) return false;
    return MemberTestContributionChange(actor, theAtt.guildContributions[index].value1);
}

bool QMGuild::Activity_Contribution(const XString& actor, unsigned int index) {
    // Repeats the full test with money just before sending. Neither the price nor the day's prayer
    // count is changed here.
    if (!Activity_TestContribution(actor, index, true)) return false;
    if (!qmguild_detail::LeadHero()) return false;
    NetPacket_Int packet(c_PrayPacket);
    packet.n1 = static_cast<int>(index);
    qmguild_detail::Send(packet);
    return true;
}

bool QMGuild::Activity_TestActivity_Material(const XString& actor, unsigned int index, bool checkMoney) {
    if (actor.IsEmpty()) return false;
    QMHeroUnit* hero = qmguild_detail::LeadHero();
    if (!hero) return false;
    if (index >= theAtt.guildContributions.size()) return false;
    const GuildContributionAtt& row = theAtt.guildContributions[index];
    // Unlike a prayer, this has no daily allowance, and its price is the row's fixed value3 with
    // no list of rising prices.
    if (checkMoney && !qmguild_detail::TestPrice(*hero, row.value3)) return false;
    return MemberTestContributionChange(actor, row.value1);
}

bool QMGuild::Activity_ActivityMaterial(const XString& actor, unsigned int index, unsigned int slot) {
    if (!Activity_TestActivity_Material(actor, index, true)) return false;
    if (!qmguild_detail::LeadHero()) return false;
    NetPacket_IntInt packet(c_MaterialPacket);
    packet.n1 = static_cast<int>(index);
    // The slot is passed on untested; only index has been checked against the table.
    packet.n2 = static_cast<int>(slot);
    qmguild_detail::Send(packet);
    return true;
}

void QMGuild::UpdataTotalCombatValue() {
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    // Called after changes to the members or their combat values, so it may run while no main game
    // layer exists; nothing is shown then, and the sum is not stored.
    if (layer) AppDelegate::getSceneHooks()->setGuildTotalCombatValue(layer, TotalCombatValue());
}

// ---- XML ----

signed char QMGuild::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    SerializeXmlAttCvtEx(load, node, "Name", Name);
    SerializeXmlAttCvtEx(load, node, "Master", Master);
    SerializeXmlAttCvtEx(load, node, "Announce", Announce);
    SerializeXmlAttCvtEx(load, node, "Lev", Lev);
    SerializeXmlAttCvtEx(load, node, "Exp", Exp);
    SerializeXmlAttCvtEx(load, node, "Count", Count);
    SerializeXmlAttCvtEx(load, node, "Rank", Rank);
    SerializeXmlAttCvtEx(load, node, "Flag", Flag);
    SerializeXmlAttCvtEx(load, node, "Saving", Saving);
    // The value goes through a long long because int64_t can be a different type on some
    // platforms, and the converter takes its argument by reference.
    long long clearTime = ClearTime;
    SerializeXmlAttCvtEx(load, node, "ClearTime", clearTime);
    ClearTime = clearTime;

    if (load) {
        // A page describes every skill slot: read again, it replaces them.
        skills.clear();
        long pos = 0;
        // pos is the search cursor, moved on by each call, so it must start at 0 and stay outside
        // the loop.
        while (kdx_singlebyte::XmlNode* child = node.FindNextNode(pos, "GuildSkill")) {
            QMGuildSkillSlot slot;
            SerializeXmlAttCvtEx(load, *child, "Skill", slot.skill);
            SerializeXmlAttCvtEx(load, *child, "nCur", slot.nCur);
            // The record is looked up again instead of being read, since only the GUID and the
            // progress are written to the node.
            slot.record = qmguild_detail::FindSkill(slot.skill);
            skills.push_back(slot);
        }
        // Lev has been read above by now, which the refresh depends on.
        RefreshSkill();
        return 1;
    }
    for (QMGuildSkillSlot& slot : skills) {
        kdx_singlebyte::XmlNode* child = node.AddNode(XString("GuildSkill"));
        // A slot whose node cannot be added is left out, and the result is still 1.
        if (!child) continue;
        SerializeXmlAttCvtEx(load, *child, "Skill", slot.skill);
        SerializeXmlAttCvtEx(load, *child, "nCur", slot.nCur);
    }
    return 1;
}

bool QMGuild::_CmpMember(const QMGuildMemberInfo& a, const QMGuildMemberInfo& b) {
    // Higher contribution comes first, then online before offline, then the name by byte value.
    // With equal contributions, an online "B" stands before an offline "A". Identical entries must
    // give false, because std::sort requires a strict order.
    if (a.contribution != b.contribution) return a.contribution > b.contribution;
    if (a.IsOnline() != b.IsOnline()) return a.IsOnline();
    return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
}

}  // namespace Tessarine
