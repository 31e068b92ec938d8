/*
 * Runs the hero's guild business in both directions. Request methods check what can be checked
 * locally, often toast the reason for a refusal, and then send a packet; reply methods write the
 * answer into the guild object and raise an event for listeners. Several methods serve both
 * directions through an apply flag, where true means the answer is being applied. The guild
 * pointer is null while the hero belongs to none, so methods test it before use. UpdateBD turns
 * the guild's skills into the hero's stat block and has to run after the guild, its level or its
 * skill list changes.
 */
#include "subject/QMGuildSubject.h"

#include <algorithm>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "net/packets/ChatPackets.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/MoneyClassify.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmguildsubject_detail {

using kdx_singlebyte::XString;

// Used both for outgoing talk and for the news lines written locally, so that the two appear in
// one channel.
const int c_GuildChannel = 2;
const unsigned int c_ToastShort = 3;
const unsigned int c_ToastLong = 5;

const char* const c_NoGuildText = "你还未加入任何宗门";
// Takes one int, the level found by GetSkillUpForGuildLevel, whose unsigned result is cast to
// match %d.
const char* const c_RaiseGuildLevelText = "宗门等级达到%d等级后才可捐献";

// Translates the text itself, so callers hand over the untranslated literal.
void Toast(const char* text, unsigned int mode = c_ToastShort) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), mode, false);
}

// Shows the text as it is. Callers translate the format before filling it, because a text that
// already holds names and numbers can't be looked up any more.
void ToastText(const XString& text, unsigned int mode) {
    PlayerNotices::Get().Toast(text.c_str(), mode, false);
}

// Without an app delegate the packet is dropped silently, so a request method returning true means
// it got past its checks, not that anything was delivered.
void Send(NetPacket& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

void SendString(unsigned short id, const XString& text) {
    NetPacket_String packet(id);
    packet.str1 = text;
    Send(packet);
}

void SendNull(unsigned short id) {
    NetPacket_Null packet(id);
    Send(packet);
}

// Names are matched without regard to case, for heroes and guilds alike; a plain comparison
// elsewhere would disagree with the lookups here.
bool SameName(const XString& a, const XString& b) {
    return KDX::strcasecmp(a.c_str(), b.c_str()) == 0;
}

_AttributeList<SkillAttribute>& SkillTable() {
    return AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml");
}

// The stat positions a guild skill's passive kind adds to; 0 ends the list.
struct PassiveTarget {
    int kind;
    // A row that fills all three places has no closing 0; the loop in AddPassive then stops at the
    // end of the array.
    int positions[3];
};
// Kinds 1 and 16 feed the same stat. Kinds with no row here, such as 7 and 15, add nothing.
const PassiveTarget c_PassiveTargets[] = {
    {1, {BDC_PhysicDamage, 0, 0}},   {16, {BDC_PhysicDamage, 0, 0}}, {2, {BDC_PhysicDefence, 0, 0}},
    {3, {BDC_MagicDamage, 0, 0}},    {4, {BDC_MagicDefence, 0, 0}},  {5, {BDC_MaxLife, 0, 0}},
    {6, {BDC_MaxMana, 0, 0}},        {8, {BDC_Critical, 0, 0}},      {9, {BDC_Stiff, 0, 0}},
    {10, {BDC_Strenth, 0, 0}},       {11, {BDC_Dexterity, 0, 0}},    {12, {BDC_Intelligence, 0, 0}},
    {13, {BDC_Strenth, BDC_Dexterity, BDC_Intelligence}},            {14, {BDC_Injury, 0, 0}},
};

// Adds both halves of the pair to each position listed for the kind. Kind 13 gives the full pair
// to all three of its stats rather than sharing it out: a pair of (10, 20) adds 10 and 20 to each.
void AddPassive(BattleData& data, int kind, const TPoint<long>& pair) {
    for (const PassiveTarget& target : c_PassiveTargets) {
        if (target.kind != kind) continue;
        for (int position : target.positions) {
            if (position == 0) break;
            if (TPoint<long>* dst = data.Pair(position)) {
                dst->x += pair.x;
                dst->y += pair.y;
            }
        }
        // The first row of a kind settles it, so a kind needing more stats must list them in that
        // one row.
        return;
    }
}

// The guild skill rows of slot i: those of the i-th distinct key; null when none.
const std::vector<GuildSkillAtt>* SlotRules(unsigned int slot) {
    // The slot picks a first row, and that row's id is the key to the full list. The result points
    // into theAtt's own table, so it must not be kept across a change to that table.
    const std::vector<GuildSkillAtt>& keys = theAtt.guildSkillFirstRows;
    if (slot >= keys.size()) return nullptr;
    const auto found = theAtt.guildSkillsById.find(static_cast<uint32_t>(keys[slot].id));
    return found == theAtt.guildSkillsById.end() ? nullptr : &found->second;
}

XString PositionText(int position) {
    // Positions outside 0..3 fall back to entry 0: a position of 7 shows entry 0's text instead of
    // reading beyond the entries used here.
    const int index = position >= 0 && position < 4 ? position : 0;
    return XString(__language_translate_utf8(c_vGuildPosition[index]));
}

// The hero is out of its guild: counters cleared, everyone told.
void LeftGuild(QMGuildSubject& subject) {
    // The guild and both counters go before the event, so a listener that queries the subject
    // already finds no guild. UpdateBD then leaves a blank stat block.
    subject.guild.reset();
    subject.contribution = 0;
    subject.consumeContribution = 0;
    subject.event(GE_NoGuild, 0, XString());
    if (subject.owner) subject.owner->ShowNameLabel();
    subject.UpdateBD();
}

// A member left or was expelled: the hero is told (ownFormat with the guild's
// name) and loses the guild; another member leaves the list with the news
// line (newsFormat with the name) and event 6.
void MemberGone(QMGuildSubject& subject, const XString& name, const char* ownFormat, const char* newsFormat) {
    if (name.IsEmpty()) return;
    // The hero's own name is tested first, because this case ends the membership while any other
    // name only shortens the list.
    if (SameName(name, subject.MyName())) {
        if (subject.guild) {
            XString text;
            // The text needs the guild's name, so it is built before LeftGuild drops the guild.
            text.Format(__language_translate_format_utf8(ownFormat), subject.guild->Name.c_str());
            ToastText(text, c_ToastLong);
        }
        LeftGuild(subject);
        return;
    }
    if (!subject.guild) {
        // News about a guild the hero no longer has: listeners are told again that there is none.
        subject.event(GE_NoGuild, 0, XString());
        return;
    }
    // The member is removed before the event goes out, so listeners redrawing the list no longer
    // find the name.
    subject.guild->MemberLeave(name);
    XString text;
    text.Format(__language_translate_format_utf8(newsFormat), name.c_str());
    if (subject.owner) subject.owner->Chat_receivedNewMsg(c_GuildChannel, text, XString(), XString(), 0);
    subject.event(GE_MemberLeft, 0, name);
}

}  // namespace qmguildsubject_detail

namespace gsd = qmguildsubject_detail;
using kdx_singlebyte::XString;

// With listStamp at 0, the first AskGuildList sends 0 as its stamp whichever row it starts from.
QMGuildSubject::QMGuildSubject()
    : bits(0), consumeContribution(0), qiFuNum(0), contribution(0), listStamp(0), lastListStart(0) {}

QMGuildSubject::~QMGuildSubject() {}

bool QMGuildSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    contribution = 0;
    bits = 0;
    consumeContribution = 0;
    qiFuNum = 0;
    return true;
}

bool QMGuildSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) {
    // The flag only changes the attribute name for the bits, so a save must be loaded with the
    // same flag to find them again.
    const char* bitKey = flag ? "MyBit" : "Bit";
    if (load) {
        // Loading accepts two forms: a full "guild" child, or just a "Name" attribute that yields
        // a guild with nothing but its name set. With neither, a guild held so far is dropped.
        // Saving without a guild writes no child, so loading that node leaves the hero without
        // one.
        if (kdx_singlebyte::XmlNode* child = node.FindFirstNode("guild")) {
            if (!guild) guild = QMGuild::make();
            guild->SerializeXml(*child, 1);
            UpdateBD();
        } else {
            XString name;
            SerializeXmlAttCvtEx(load, node, "Name", name);
            if (!name.IsEmpty()) {
                if (!guild) guild = QMGuild::make();
                guild->Name = name;
            } else if (guild) {
                guild.reset();
                // The dropped guild's skills no longer count.
                UpdateBD();
            }
        }
    } else if (guild) {
        if (kdx_singlebyte::XmlNode* child = node.AddNode(XString("guild"))) guild->SerializeXml(*child, 0);
    }
    // The same calls read or write depending on load, so a new field needs just one line here to
    // be both saved and restored.
    SerializeXmlAttCvtEx(load, node, "Apply", applications);
    SerializeXmlAttCvtEx(load, node, "Contribute", contribution);
    SerializeXmlAttCvtEx(load, node, "ConsumeCon", consumeContribution);
    SerializeXmlAttCvtEx(load, node, bitKey, bits);
    SerializeXmlAttCvtEx(load, node, "QiFuNum", qiFuNum);
    return true;
}

// The hero also has a row in the guild's member list, and this keeps that row in step with the
// hero's own level.
void QMGuildSubject::OnOwnerLevelChanged(int level) {
    if (!guild) return;
    const XString me = MyName();
    guild->MemberLevelChanged(me, level);
    event(GE_MemberChanged, 0, me);
}

void QMGuildSubject::OnOwnerNameChanged(const XString& oldName, const XString& newName) {
    if (!guild) return;
    // The row is still stored under the old name, so both names are needed; the event carries the
    // new one, which listeners can find from now on.
    guild->MemberNameChanged(oldName, newName);
    event(GE_MemberChanged, 0, newName);
}

void QMGuildSubject::OnOwnerOnlineChanged(bool online) {
    if (!guild) return;
    const XString me = MyName();
    guild->MemberOnlineChanged(me, online);
    event(GE_MemberChanged, 0, me);
}

// ---- requests ----

bool QMGuildSubject::CreateNewGuild(const XString& name) {
    if (name.IsEmpty()) return false;
    if (guild) {
        gsd::Toast("退出当前所在宗门才能建立新的宗门");
        return false;
    }
    if (!owner) return false;
    // The cost is passed as a negative change, meaning gold to be spent.
    if (!owner->TestChgCurrency(MoneyClassify_Gold, -c_CreateCost)) {
        // The translated text goes in as an argument to "%s", so a percent sign in it is not taken
        // for a format.
        if (AppDelegate* app = sharedAppDelegate()) app->notifyChargeGold("%s", __language_translate_utf8("元宝不足"));
        return false;
    }
    // No guild is created here. The pointer stays null until UpdateGuildInfo brings the guild's
    // data.
    gsd::SendString(c_CreatePacket, name);
    return true;
}

// With apply true this records an accepted application; with false it checks and sends one. The
// name enters the list only on the answer, so a second request made before that still passes the
// duplicate check below.
bool QMGuildSubject::ApplyGuild(const XString& name, bool apply) {
    if (name.IsEmpty()) return false;
    if (apply) {
        // One entry per guild: a repeated answer must not need two withdrawals.
        if (!HasApplyGuild(name)) applications.push_back(name);
        event(GE_Applied, 0, name);
        XString text;
        text.Format(__language_translate_format_utf8("你向宗门<%s>递交了加入申请"), name.c_str());
        gsd::ToastText(text, gsd::c_ToastLong);
        return true;
    }
    // The limit is tested before the duplicate, so a hero with a full list sees the limit message
    // even for a guild already applied to.
    if (applications.size() >= c_MaxApplications) {
        XString text;
        text.Format(__language_translate_format_utf8("最多只能向%d个宗门递交申请"), static_cast<int>(c_MaxApplications));
        gsd::ToastText(text, gsd::c_ToastShort);
        return false;
    }
    if (HasApplyGuild(name)) {
        gsd::Toast("已向该宗门递交过申请了");
        return false;
    }
    if (!owner) return false;
    gsd::SendString(c_ApplyPacket, name);
    return true;
}

bool QMGuildSubject::CancelApply(const XString& name, bool apply) {
    if (name.IsEmpty()) return false;
    if (apply) {
        // ApplyGuild keeps one entry per guild, so erasing the first match is enough. A name that
        // isn't listed changes nothing, but the event and the toast still follow.
        std::vector<XString>::iterator it = std::find_if(
            applications.begin(), applications.end(), [&name](const XString& n) { return gsd::SameName(n, name); });
        if (it != applications.end()) applications.erase(it);
        event(GE_ApplyEnded, 0, name);
        XString text;
        text.Format(__language_translate_format_utf8("你取消了向宗门<%s>递交的加入申请"), name.c_str());
        gsd::ToastText(text, gsd::c_ToastLong);
        return true;
    }
    if (!HasApplyGuild(name)) {
        gsd::Toast("你未向该宗门递交过申请");
        return false;
    }
    if (!owner) return false;
    gsd::SendString(c_CancelApplyPacket, name);
    return true;
}

bool QMGuildSubject::AgreeApplicant(const XString& name) {
    if (name.IsEmpty()) return false;
    if (!guild) {
        gsd::Toast(gsd::c_NoGuildText);
        return false;
    }
    if (!owner) return false;
    return guild->AgreeApplicant(MyName(), name);
}

bool QMGuildSubject::DenyApplicant(const XString& name, bool apply) {
    if (name.IsEmpty()) return false;
    // The apply path stays silent when it fails, and raises the event only once the guild object
    // has accepted the removal.
    if (apply) {
        if (!guild) return false;
        if (!guild->DenyApplicant(MyName(), name, true)) return false;
        event(GE_ApplicantDenied, 0, name);
        return true;
    }
    if (!guild) {
        gsd::Toast(gsd::c_NoGuildText);
        return false;
    }
    if (!owner) return false;
    return guild->DenyApplicant(MyName(), name, false);
}

bool QMGuildSubject::LeaveGuild() {
    if (!guild) {
        gsd::Toast(gsd::c_NoGuildText);
        return false;
    }
    if (!owner) return false;
    // A master has to hand over the post or dismiss the guild instead.
    if (guild->IsGuildMaster(MyName())) {
        gsd::Toast("宗主不能离开宗门");
        return false;
    }
    // The guild is kept for now; it is dropped when MemberLeaveGuild arrives with the hero's own
    // name.
    gsd::SendNull(c_LeavePacket);
    return true;
}

bool QMGuildSubject::ExpelMember(const XString& name, bool apply) {
    if (!guild) {
        // The toast is for a player who pressed something, so an answer being applied fails
        // quietly.
        if (!apply) gsd::Toast(gsd::c_NoGuildText);
        return false;
    }
    if (!owner) return false;
    return guild->ExpelMember(MyName(), name, apply);
}

bool QMGuildSubject::DismissGuild() {
    if (!guild) {
        gsd::Toast(gsd::c_NoGuildText);
        return false;
    }
    if (!owner) return false;
    if (!guild->IsGuildMaster(MyName())) {
        gsd::Toast("只有宗主才能执行此操作");
        return false;
    }
    // As with leaving, the guild remains until the answer, here GuildDismissed.
    gsd::SendNull(c_DismissPacket);
    return true;
}

// Sends the line without adding it to the hero's own chat here.
bool QMGuildSubject::Talk(const XString& text) {
    if (text.IsEmpty()) return false;
    if (!guild) {
        gsd::Toast(gsd::c_NoGuildText);
        return false;
    }
    if (!owner) return false;
    NetPacket_Msg packet(c_TalkPacket);
    packet.channel = gsd::c_GuildChannel;
    packet.text = text;
    packet.sender = MyName();
    packet.vipLevel = 0;
    gsd::Send(packet);
    return true;
}

bool QMGuildSubject::PublicAnnouncement(const XString& text, bool apply) {
    // The applied text may be empty, since only the request path below refuses an empty one.
    if (apply) {
        if (!guild) {
            event(GE_NoGuild, 0, XString());
            return false;
        }
        guild->PublicAnnouncement(MyName(), text, true);
        if (owner) owner->Chat_receivedNewMsg(gsd::c_GuildChannel, XString(__language_translate_utf8("[公告]")) + text,
                                              XString(), XString(), 0);
        event(GE_Announcement, 0, text);
        return true;
    }
    if (text.IsEmpty()) return false;
    if (!guild) {
        gsd::Toast(gsd::c_NoGuildText);
        return false;
    }
    if (!owner) return false;
    return guild->PublicAnnouncement(MyName(), text, false);
}

bool QMGuildSubject::ChangeApplyState(bool forbid, bool apply) {
    if (apply) {
        if (!guild) {
            event(GE_NoGuild, 0, XString());
            return false;
        }
        // The guild's result is not looked at: the toast and the event follow in either case.
        guild->ChangeApplyState(MyName(), forbid, true);
        gsd::Toast(forbid ? "已禁止其他玩家申请加入宗门" : "已允许其他玩家申请加入宗门");
        event(GE_ApplyState, 0, XString());
        return true;
    }
    if (!guild) {
        gsd::Toast(gsd::c_NoGuildText);
        return false;
    }
    if (!owner) return false;
    return guild->ChangeApplyState(MyName(), forbid, false);
}

bool QMGuildSubject::ChangePosition(const XString& name, int position) {
    if (!guild) {
        gsd::Toast(gsd::c_NoGuildText);
        return false;
    }
    if (!owner) return false;
    return guild->ChangePosition(MyName(), name, position);
}

bool QMGuildSubject::Abdicate(const XString& name) {
    if (!guild) {
        gsd::Toast(gsd::c_NoGuildText);
        return false;
    }
    if (!owner) return false;
    return guild->Abdicate(MyName(), name);
}

// Sends the known stamp when the list is asked from the same row or an earlier one, and 0 when
// moving forward. With a stamp of 77 and the last start at 0, asking from row 10 sends 0, and
// going back to row 0 sends 77.
bool QMGuildSubject::AskGuildList(int, unsigned int start) {
    if (!owner) return false;
    NetPacket_IntInt packet(c_ListPacket);
    packet.n1 = static_cast<int>(lastListStart < start ? 0u : listStamp);
    packet.n2 = static_cast<int>(start);
    gsd::Send(packet);
    // Remembers what was asked, not what arrived, so a page that never comes still counts for the
    // next comparison.
    lastListStart = start;
    return true;
}

bool QMGuildSubject::AskApplicantList() {
    if (!guild || !owner || !IsGuildMaster()) return false;
    guild->AskApplicantList(owner);
    return true;
}

bool QMGuildSubject::AskMemberList() {
    if (!guild || !owner) return false;
    guild->AskMemberList(owner);
    return true;
}

// The checks run from general to specific: a guild, the opened hall, an owner, and then the
// guild's own test for the kind. The pay flag is only passed on to that test.
bool QMGuildSubject::Activity_TestContribution(unsigned int kind, bool pay) {
    if (!guild) {
        gsd::Toast(gsd::c_NoGuildText);
        return false;
    }
    if (!IsStartFunction(c_FunctionHall)) {
        gsd::Toast("你还未开启宗门大厅");
        return false;
    }
    if (!owner) return false;
    return guild->Activity_TestContribution(MyName(), kind, pay);
}

bool QMGuildSubject::Activity_Contribution(unsigned int kind) {
    // A passed test also proves that guild is set, which is why the next line uses it unchecked.
    if (!Activity_TestContribution(kind, true)) return false;
    return guild->Activity_Contribution(MyName(), kind);
}

// Decides whether the skill in a slot may still be raised: it needs a rule for the slot, a held
// skill with a table record, a level below the rule's value3 and a guild level of at least value2.
// Only then does the guild test the material itself.
bool QMGuildSubject::Activity_TestMaterial(unsigned int kind, bool pay, unsigned int slot) {
    if (!guild) {
        gsd::Toast(gsd::c_NoGuildText);
        return false;
    }
    if (!IsStartFunction(c_FunctionAcademy)) {
        gsd::Toast("你还未开启宗门书院");
        return false;
    }
    const GuildSkillAtt* rule = nullptr;
    if (!guild->GetSkillAttSturct(slot, &rule) || !rule) {
        gsd::Toast("此技能没达到升级条件");
        return false;
    }
    const QMGuildSkillSlot* held = guild->GetSkillInfoForIndex(slot);
    const SkillAttribute* skill = held ? held->record : nullptr;
    // A slot without a skill record refuses with no toast, unlike the other failures here.
    if (!skill) return false;
    // Both sides are widened to 64 bits, so a difference in signedness can't upset the comparison.
    // With skill level 4, value3 5 and value2 3, a guild of level 2 gets the toast, while one of
    // level 3 goes on to the material test.
    if (static_cast<int64_t>(skill->Level) < static_cast<int64_t>(rule->value3)) {
        if (static_cast<int32_t>(guild->Lev) < rule->value2) {
            XString text;
            text.Format(__language_translate_format_utf8(gsd::c_RaiseGuildLevelText),
                        static_cast<int>(GetSkillUpForGuildLevel(slot, skill)));
            gsd::ToastText(text, gsd::c_ToastShort);
            return false;
        }
        if (!owner) return false;
        return guild->Activity_TestActivity_Material(MyName(), kind, pay);
    }
    // The skill has reached the rule's cap. If it names a next skill, a higher guild level is what
    // is missing; a default guid means there is nothing further to learn.
    if (skill->NextSkill != _GUID()) {
        XString text;
        text.Format(__language_translate_format_utf8(gsd::c_RaiseGuildLevelText),
                    static_cast<int>(GetSkillUpForGuildLevel(slot, skill)));
        gsd::ToastText(text, gsd::c_ToastShort);
    } else {
        gsd::Toast("宗门技能已经达到最高级");
    }
    return false;
}

bool QMGuildSubject::Activity_Material(unsigned int kind, unsigned int slot) {
    // As for contributions, the passed test guarantees the guild pointer for the next line.
    if (!Activity_TestMaterial(kind, true, slot)) return false;
    return guild->Activity_ActivityMaterial(MyName(), kind, slot);
}

bool QMGuildSubject::SureUp() {
    if (!owner) return false;
    gsd::SendNull(c_SureUpPacket);
    return true;
}

bool QMGuildSubject::OnGetTiLi() {
    if (!owner) return false;
    gsd::SendNull(c_TiLiPacket);
    return true;
}

// ---- queries ----

XString QMGuildSubject::GetGuildName() const {
    return guild ? guild->Name : XString();
}

bool QMGuildSubject::IsGuildMaster() const {
    return guild && guild->IsGuildMaster(MyName());
}

bool QMGuildSubject::HasApplyGuild(const XString& name) const {
    return std::any_of(applications.begin(), applications.end(),
                       [&name](const XString& n) { return gsd::SameName(n, name); });
}

bool QMGuildSubject::TestChgBit(unsigned int bit, bool want) const {
    // Bit numbers from 32 up count as unset. They are tested before the shift because shifting a
    // 32-bit value that far is undefined.
    const bool set = bit < 32 && (static_cast<uint32_t>(bits) >> bit & 1u) != 0;
    // True means that setting the bit to want would change something. With bits 5 (binary 101),
    // wanting bit 2 set gives false and wanting bit 1 set gives true.
    return want != set;
}

// Only the master and elders have a text; ordinary members and strangers give an empty string.
XString QMGuildSubject::GetGuildPosition(const XString& name) const {
    if (!guild) return XString();
    if (guild->IsGuildMaster(name)) return gsd::PositionText(GP_Master);
    if (guild->GetGuildPosition(name) == GP_Elder) return gsd::PositionText(GP_Elder);
    return XString();
}

// A function is open once a row for the guild's level or a lower one names it, so whatever opened
// at level 2 stays open at level 5.
bool QMGuildSubject::IsStartFunction(int function) const {
    if (!guild || guild->Lev == 0) return false;
    const std::vector<GuildTipAtt>& rows = theAtt.guildTips;
    if (rows.empty()) return false;
    for (size_t level = 1; level <= guild->Lev; ++level) {
        // Levels beyond the table reuse its last row: with 6 rows and a guild of level 9, levels 6
        // to 9 read row 5. Row 0 is read only when it is the sole row.
        const GuildTipAtt& row = rows[std::min(level, rows.size() - 1)];
        if (row.value2 == function || row.value3 == function) return true;
    }
    return false;
}

// Finds the guild level needed for the skill's next step: value2 of the first rule whose value3
// exceeds the skill's level. With rules (value3 10, value2 3) and (20, 5), a skill at level 10
// gives 5. At level 20 no rule is left and the guild's present level is returned. The rows must be
// in rising order of value3 for the first match to be the next step.
uint32_t QMGuildSubject::GetSkillUpForGuildLevel(unsigned int slot, const SkillAttribute* skill) const {
    if (!guild) return 0;
    const std::vector<GuildSkillAtt>* rules = gsd::SlotRules(slot);
    if (!rules || rules->empty()) return 0;
    if (skill) {
        for (const GuildSkillAtt& rule : *rules)
            if (static_cast<int64_t>(rule.value3) > static_cast<int64_t>(skill->Level))
                return static_cast<uint32_t>(rule.value2);
    }
    return guild->Lev;
}

bool QMGuildSubject::IsStudySkill(const _GUID& family) const {
    if (!guild || family == _GUID()) return false;
    for (const _GUID& guid : guild->GetSkillGuid()) {
        // The family is compared, not the guid, so any record of the same family counts as
        // studied. A guid with no record is passed over.
        const SkillAttribute* record = gsd::SkillTable().FindAttributeByGuid(guid);
        if (record && record->FamilyGuid() == family) return true;
    }
    return false;
}

void QMGuildSubject::UpdataTotalCombatValue() {
    if (guild) guild->UpdataTotalCombatValue();
}

// Empty without an owner, which is why requests test owner before giving this name to the guild.
XString QMGuildSubject::MyName() const {
    return owner ? owner->get_ShowName() : XString();
}

bool QMGuildSubject::IsShowStationNotify() const {
    // The notice shows for each value except 1.
    return guild && owner && owner->get_SingleValue(static_cast<SingleValueClassify>(c_StaminaTakenValue)) != 1;
}

bool QMGuildSubject::IsShowCheck() const {
    // IsGuildMaster is false without a guild, so the pointer is known to be set when applicants is
    // read.
    return IsGuildMaster() && !guild->applicants.empty();
}

// ---- replies applied ----

void QMGuildSubject::UpdateGuildInfo(const NetPacket_SynchGuildInfo& packet) {
    // Noted before the guild is made, since afterwards a new guild and a refreshed one look alike.
    const bool joined = !guild;
    if (joined) guild = QMGuild::make();
    guild->initByNetPacket(packet);
    contribution = packet.contribution;
    // A hero with a guild has no use for open applications, so each info packet empties the list.
    applications.clear();
    if (owner) owner->ShowNameLabel();
    // A hero who arrives as master gets the event but not the toast about joining.
    if (joined && !guild->IsGuildMaster(MyName())) {
        XString text;
        text.Format(__language_translate_format_utf8("你加入了宗门<%s>"), guild->Name.c_str());
        gsd::ToastText(text, gsd::c_ToastLong);
    }
    event(joined ? GE_Joined : GE_InfoRefreshed, 0, XString());
    UpdateBD();
}

void QMGuildSubject::UpdateGuildList(const NetPacket_SynchGuildList& page) {
    // The total decides the size of the cache, so an oversized one is refused before anything is
    // resized.
    if (page.total > c_MaxListTotal) {
        cocos2d::CCLog("guild list: total %u refused", page.total);
        return;
    }
    // Only the first page supplies the stamp that AskGuildList sends back later.
    if (page.start == 0) listStamp = page.stamp;
    // Shrinks even when the page itself lies past the end, so rows beyond the new total don't
    // linger.
    if (guildList.size() > page.total) guildList.resize(page.total);
    // Here -1 tells listeners that no rows arrived. Leaving early also keeps the unsigned
    // subtraction below from wrapping.
    if (page.start >= page.total) {
        event(GE_ListPage, -1, XString());
        return;
    }
    // Growing leaves default rows in the gaps until their own pages come in, so pages may arrive
    // in any order.
    guildList.resize(page.total);
    const unsigned int rows = std::min<unsigned int>(page.rowCount, NetPacket_SynchGuildList::c_MaxRows);
    // The last page may claim more rows than remain: with total 25, start 20 and 10 rows, only 5
    // are copied. The line above likewise keeps the count within the packet's array.
    const unsigned int count = std::min(rows, page.total - page.start);
    for (unsigned int i = 0; i < count; ++i) guildList[page.start + i] = page.rows[i];
    // The ranking names come with the first page and replace the earlier ones; later pages leave
    // them alone.
    if (page.start == 0) {
        rankingNames.clear();
        std::vector<XString> names;
        _kdxSplitStringA(page.honourNames.c_str(), ';', names, 0);
        // Empty pieces, such as a trailing ';' could leave, are not stored as names.
        for (const XString& name : names)
            if (!name.IsEmpty()) rankingNames.push_back(name);
    }
    event(GE_ListPage, static_cast<int>(page.start), XString());
}

void QMGuildSubject::UpdateApplicantList(const NetPacket_SynchApplicantList& page) {
    // The event goes out only if the guild object accepted the page; the member list below follows
    // the same rule.
    if (guild && guild->UpdateApplicnatList(page)) event(GE_ApplicantList, 0, XString());
}

void QMGuildSubject::UpdateMemberList(const NetPacket_SynchGuildMemberList& page) {
    if (guild && guild->UpdateMemberList(page)) event(GE_MemberList, 0, XString());
}

void QMGuildSubject::MemberLeaveGuild(const XString& name) {
    // MemberGone fills the first text with the guild's name and the second with the member's, so
    // the two can't be swapped.
    gsd::MemberGone(*this, name, "你离开了宗门<%s>", "【%s】离开了宗门，从此成为孤魂野鬼。。。");
}

void QMGuildSubject::MemberBeExpeled(const XString& name) {
    gsd::MemberGone(*this, name, "你被开除出了宗门<%s>", "【%s】被踢出了宗门，大家欢送。。。");
}

void QMGuildSubject::GuildDismissed() {
    if (!guild) {
        // Already out: a second notice must not open a second box.
        event(GE_NoGuild, 0, XString());
        return;
    }
    // The guild goes before the event and the box, so listeners find none, and a repeated notice
    // ends in the branch above.
    guild.reset();
    contribution = 0;
    event(GE_Dismissed, 0, XString());
    PlayerQuestion question;
    question.text = __language_translate_utf8("你所在的宗门被解散了");
    question.buttons = PlayerNotices::kAnswerFirst;
    question.firstCaption = __language_translate_utf8("确  定");
    PlayerNotices::Get().Ask(question);
    if (owner) owner->ShowNameLabel();
    UpdateBD();
}

void QMGuildSubject::ApplyDenied(const XString& name) {
    if (name.IsEmpty()) return;
    std::vector<XString>::iterator it = std::find_if(applications.begin(), applications.end(),
                                                     [&name](const XString& n) { return gsd::SameName(n, name); });
    if (it != applications.end()) applications.erase(it);
    // The value -1 marks a refusal; CancelApply raises the same event with 0 when the hero
    // withdrew.
    event(GE_ApplyEnded, -1, name);
    XString text;
    text.Format(__language_translate_format_utf8("宗门<%s>拒绝了你递交的加入申请"), name.c_str());
    gsd::ToastText(text, gsd::c_ToastLong);
}

void QMGuildSubject::ApplicantAdded(const NetPacket_SynchApplicant& packet) {
    if (!guild) return;
    // The toast appears only if the guild took the applicant in, while the event follows in both
    // cases.
    if (guild->ApplicantAdded(packet)) {
        XString text;
        text.Format(__language_translate_format_utf8("【%s】申请加入宗门"), packet.applicant.name.c_str());
        gsd::ToastText(text, gsd::c_ToastLong);
    }
    event(GE_ApplicantAdded, 0, packet.applicant.name);
}

void QMGuildSubject::ApplicantCanceled(const XString& name) {
    if (guild && guild->ApplicantCanceled(name)) event(GE_ApplicantWithdrew, 0, name);
}

void QMGuildSubject::MemberJoinGuild(const GuildMemberNetDefine& member) {
    // A join the guild object turns down brings neither a news line nor an event.
    if (!guild || !guild->MemberJoinGuild(member)) return;
    XString text;
    text.Format(__language_translate_format_utf8("【%s】加入了宗门，大家鼓爪欢迎~"), member.name.c_str());
    if (owner) owner->Chat_receivedNewMsg(gsd::c_GuildChannel, text, XString(), XString(), 0);
    event(GE_MemberJoined, 0, member.name);
}

void QMGuildSubject::UpdateGuildLevel(int level) {
    if (!guild) return;
    // The level is stored in one byte, so it is clamped first: 300 becomes 255, where a bare cast
    // would give 44.
    guild->Lev = static_cast<uint8_t>(std::max(0, std::min(level, 255)));
    // Skills are refreshed before UpdateBD, which reads the skill list, and the event comes last
    // so that listeners see the new stats.
    guild->RefreshSkill();
    UpdateBD();
    XString text;
    text.Format(__language_translate_format_utf8("宗门成功升至【%d级】，大家鼓爪庆祝啊~"), static_cast<int>(guild->Lev));
    if (owner) owner->Chat_receivedNewMsg(gsd::c_GuildChannel, text, XString(), XString(), 0);
    event(GE_Level, guild->Lev, XString());
}

void QMGuildSubject::UpdateGuildExp(uint32_t exp) {
    if (!guild) return;
    guild->Exp = exp;
    event(GE_Exp, static_cast<int>(exp), XString());
}

void QMGuildSubject::UpdateGuildRank(uint32_t rank) {
    if (!guild) return;
    XString text;
    // A smaller number is a better place, so moving from 5 to 3 picks the text for a rise.
    text.Format(__language_translate_format_utf8(rank < guild->Rank
                                                     ? "宗门排名从【第%d名】升到了【第%d名】，大家鼓爪庆祝啊~"
                                                     : "宗门排名从【第%d名】降到了【第%d名】，大家要努力啊。。。"),
                static_cast<int>(guild->Rank), static_cast<int>(rank));
    if (owner) owner->Chat_receivedNewMsg(gsd::c_GuildChannel, text, XString(), XString(), 0);
    // Stored only now because the text above quotes the old rank beside the new one.
    guild->Rank = rank;
    event(GE_Rank, static_cast<int>(rank), XString());
}

void QMGuildSubject::MemberLevelChanged(const XString& name, int level) {
    if (!guild) return;
    guild->MemberLevelChanged(name, level);
    event(GE_MemberChanged, 0, name);
}

void QMGuildSubject::MemberOnlineChanged(const XString& name, bool online) {
    if (!guild) return;
    guild->MemberOnlineChanged(name, online);
    event(GE_MemberChanged, 0, name);
}

void QMGuildSubject::MemberContributionChanged(const XString& name, int value, unsigned int amount, int kind,
                                               int shown) {
    if (!guild) return;
    if (guild->HasMember(name)) {
        XString line;
        // For kind 2 the hero gets a reward text, as a toast and in chat, while for other members
        // the chat line speaks of guild experience. Kind 1 prints shown instead of amount, and any
        // other kind leaves the line empty, so nothing is posted.
        if (kind == 2) {
            if (gsd::SameName(name, MyName())) {
                line.Format(__language_translate_format_utf8("恭喜唤魔成功，获得今天的唤魔奖励：%d贡献值"),
                            static_cast<int>(amount));
                gsd::ToastText(line, gsd::c_ToastShort);
            } else {
                line.Format(__language_translate_format_utf8("【%s】通过唤魔，为宗门增加了【%d】经验值"), name.c_str(),
                            static_cast<int>(amount));
            }
        } else if (kind == 1) {
            line.Format(__language_translate_format_utf8("【%s】通过捐献，为宗门增加了【%d】经验值"), name.c_str(),
                        shown);
        }
        if (!line.IsEmpty() && owner) owner->Chat_receivedNewMsg(gsd::c_GuildChannel, line, XString(), XString(), 0);
    }
    if (amount != 0) {
        // The saving grows even if the name is not in the member list; the event carries the new
        // total, not the increase.
        guild->Saving += amount;
        event(GE_Saving, static_cast<int>(guild->Saving), XString());
    }
    guild->MemberContributionChange(name, value, kind, amount);
    event(GE_MemberChanged, 0, name);
}

void QMGuildSubject::MemberPositionChanged(const XString& name, int position) {
    if (!guild || position < GP_None || position > GP_Member) return;
    // Without the member's old seat there is nothing to compare with.
    const QMGuildMemberInfo* member = guild->FindMember(name);
    if (!member) return;
    // Copied now, because the seat is overwritten further down and both texts depend on the old
    // value.
    const int old = member->Position();
    const XString positionName = gsd::PositionText(position);
    if (gsd::SameName(name, MyName()) && position != old) {
        XString text;
        // A larger number is a lower seat: going from 2 to 3 is a demotion, from 2 to 1 a
        // promotion.
        text.Format(__language_translate_format_utf8(position > old ? "你被降职为【%s】" : "你被升职为【%s】"),
                    positionName.c_str());
        gsd::ToastText(text, gsd::c_ToastLong);
    }
    XString line;
    if (position == GP_Master) {
        // Names guild->Master as the one handing over, so the line is built before the change is
        // applied to the guild.
        line.Format(__language_translate_format_utf8("【%s】指定【%s】为新一任宗主！"), guild->Master.c_str(),
                    name.c_str());
    } else if (position != old) {
        line.Format(__language_translate_format_utf8(position > old ? "【%s】被降职为【%s】" : "【%s】被升职为【%s】"),
                    name.c_str(), positionName.c_str());
    }
    if (!line.IsEmpty() && owner) owner->Chat_receivedNewMsg(gsd::c_GuildChannel, line, XString(), XString(), 0);
    guild->MemberPositionChanged(name, position);
    event(GE_MemberChanged, 0, name);
    // A new master concerns the guild as a whole, not just one row, hence the second event.
    if (position == GP_Master) event(GE_InfoRefreshed, 0, XString());
}

void QMGuildSubject::MemberCombatChanged(const XString& name, uint32_t value) {
    // Raises no event, so a listener sees the new value only when it next reads the guild.
    if (guild) guild->MemberCombatChanged(name, value);
}

void QMGuildSubject::MemberNameChanged(const XString& oldName, const XString& newName) {
    if (!guild) return;
    guild->MemberNameChanged(oldName, newName);
    event(GE_MemberChanged, 0, newName);
}

void QMGuildSubject::ChgContribution(uint32_t value) {
    const uint32_t old = consumeContribution;
    consumeContribution = value;
    // The event carries the difference, not the new total. The unsigned subtraction may wrap, but
    // the cast gives it its sign back: going from 100 to 70 reports -30.
    event(GE_ConsumeContribution, static_cast<int>(value - old), XString());
}

void QMGuildSubject::ChgBit(int32_t mask, bool, bool) {
    // The mask replaces all bits at once; bits missing from it are cleared, not kept.
    bits = mask;
    event(GE_Bits, mask, XString());
}

void QMGuildSubject::UpdataQiFuNum(int32_t count) {
    qiFuNum = count;
}

void QMGuildSubject::Activity_LotteryOnAward(int prize, int kind, int value) {
    event(GE_Lottery, prize, XString());
    // Packs two values into the event's single int: kind in the low four bits, value above them.
    // Kind 2 and value 5 give 82, which a listener splits with & 15 and >> 4. A kind above 15
    // would lose its upper bits.
    const unsigned int packed = (static_cast<unsigned int>(kind) & 0xFu) | (static_cast<unsigned int>(value) << 4);
    event(GE_LotteryKind, static_cast<int>(packed), XString());
}

void QMGuildSubject::UpdateGuildSavingContribution(uint32_t value) {
    if (!guild) return;
    // Sets the total outright, where MemberContributionChanged adds to it.
    guild->Saving = value;
    event(GE_Saving, static_cast<int>(value), XString());
}

void QMGuildSubject::UpdateGuildClearTime(int64_t time) {
    if (!guild) return;
    guild->ClearTime = time;
    // A new clear time also starts the saving again from 0, so each of the two values gets its own
    // event.
    guild->Saving = 0;
    event(GE_Saving, 0, XString());
    event(GE_ClearTime, 0, XString());
}

void QMGuildSubject::UpdateGuildSkillLevel(const _GUID& guid, unsigned int slot) {
    if (!guild) return;
    guild->GuildAddSkill(guid, slot);
    // The skill list has changed, so the stats have to be rebuilt. Skill experience below needs no
    // such call, as UpdateBD doesn't read it.
    UpdateBD();
}

void QMGuildSubject::UpdateGuildSkillExp(uint32_t exp, unsigned int slot) {
    if (guild) guild->GuildSkillExp(exp, true, slot);
}

void QMGuildSubject::UpdateBD() {
    // Starts from a blank block instead of adding to the old one, so repeated calls can't stack
    // the same bonus.
    battleData = BattleData();
    // Marked before the guild test, so that losing the guild also makes the removed bonuses count.
    StrikeDirty(this);
    if (!guild) return;
    for (const _GUID& guid : guild->GetSkillGuid()) {
        const SkillAttribute* record = gsd::SkillTable().FindAttributeByGuid(guid);
        // A guid without a record contributes nothing, and the remaining skills are still added.
        if (record) gsd::AddPassive(battleData, static_cast<int>(record->Passive), record->PassiveValue);
    }
    if (owner) owner->UpdataGuildCombat();
}

}  // namespace Tessarine
