// The session's guild: the guild list and the hero's applications, a guild
// the hero founds (with the town's chat player applying a moment later),
// its members, applicants, positions and announcement, prayers in the hall,
// material donations to its skills, level-ups and the daily stamina; and at
// the town's entry the first-ranked guild and the title holders. Everything
// stays in memory for the connection.
#include <algorithm>
#include <string>

#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "devserver/DevWorldDetail.h"
#include "net/NetPacket.h"
#include "net/packets/GuildProgressPackets.h"
#include "net/packets/SocietyPackets.h"

namespace devserver {

namespace devsessionguild_detail {

using devworld_detail::Text;
using devworld_detail::XStr;

// What founding a guild costs in gold, as the client tests it too.
const uint32_t c_FoundingGold = 500;
// With three applications open, the next one is not answered until one has been withdrawn with
// request 169.
const size_t c_MaxApplications = 3;
// Members and applicants one guild keeps at most, whatever the level table says.
const size_t c_MaxMembers = 64;
// Checked when the town's chat player is about to apply; a full list turns that application down.
const size_t c_MaxApplicants = 32;
// The hero's own contribution stops growing here; prayers still help the guild.
const uint32_t c_MaxContribution = 100000;
// The hero's single value that says today's guild stamina was taken.
const int c_StaminaTakenValue = 39;
// A lower number is a higher rank. The permission tests compare these numbers directly, so a new
// rank must fit that order, and also the three bits MemberRecord has for it.
const uint32_t c_Master = 1;
const uint32_t c_Elder = 2;
const uint32_t c_Member = 3;
const size_t c_MaxElders = 2;

// The sum is formed in 64 bits, so it cannot wrap before the cap applies: 99990 plus 50 with a cap
// of 100000 gives 100000. A value already above the cap is brought down to it.
uint32_t AddCapped(uint32_t value, uint64_t amount, uint32_t cap) {
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(value) + amount, cap));
}

// Packs a member for the wire. The level is clamped to 16 bits, the profession keeps its low four
// bits, and the flags hold online in bit 0 and the position in bits 1 to 3: a master gives 0x03,
// an elder 0x05, a member 0x07.
Tessarine::GuildMemberNetDefine MemberRecord(const std::string& name, uint32_t level, uint32_t profession,
                                             uint32_t position, uint32_t contribution, uint32_t combat) {
    Tessarine::GuildMemberNetDefine m;
    m.name = XStr(name);
    m.level = static_cast<unsigned short>(std::min<uint32_t>(level, 0xFFFF));
    m.profession = static_cast<unsigned char>(profession & 0x0F);
    // Everyone the devserver lists is online.
    m.flags = static_cast<unsigned char>(0x01 | ((position & 0x07) << 1));
    m.contribution = contribution;
    m.combatValue = combat;
    return m;
}

// A name from the client, bounded; false (with a note) for an empty or long one.
bool ClientName(const kdx_singlebyte::XString& text, const char* what, std::string* name,
                std::vector<DevOutput>* out) {
    const size_t n = static_cast<size_t>(text.GetLength());
    if (n == 0 || n > DevWorldLimits::c_MaxName) {
        PushNote(out, std::string(what) + " with a name of " + std::to_string(n) + " bytes: ignored");
        return false;
    }
    *name = Text(text);
    return true;
}

// The result points into the list and holds only until the list grows, shrinks or is replaced.
// Null means that no entry has the name.
template <class T>
T* FindNamed(std::vector<T>& list, const std::string& name) {
    for (T& entry : list)
        if (SameGuildName(entry.name, name)) return &entry;
    return nullptr;
}

// The name must not refer to an entry of the same list, because remove_if moves entries while it
// still compares with it. That is why OnGuild copies the name first.
template <class T>
void EraseNamed(std::vector<T>& list, const std::string& name) {
    list.erase(
        std::remove_if(list.begin(), list.end(), [&name](const T& e) { return SameGuildName(e.name, name); }),
        list.end());
}

}  // namespace devsessionguild_detail

void DevSession::OnGuild(unsigned short id, const uint8_t* frame, size_t length,
                         std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace g = devsessionguild_detail;
    using devworld_detail::Text;
    using devworld_detail::XStr;
    Tessarine::NetPacket_Null none(0);
    Tessarine::NetPacket_Int one(0);
    Tessarine::NetPacket_IntInt two(0);
    Tessarine::NetPacket_String text(0);
    Tessarine::NetPacket_IntString numbered(0);
    bool read = false;
    // The first switch only picks the packet form for the id, the second acts on it. A new id
    // needs an entry in both: left out, it is read as a text packet and then handled as 202, the
    // default of the second switch.
    switch (id) {
        case 161:
        case 162:
        case 163:
        case 166:
        case 201:
        case 202:
            read = d::ReadPacket(frame, length, &none);
            break;
        case 190:
        case 195:
            read = d::ReadPacket(frame, length, &one);
            break;
        case 160:
        case 198:
            read = d::ReadPacket(frame, length, &two);
            break;
        case 186:
            read = d::ReadPacket(frame, length, &numbered);
            break;
        default:
            read = d::ReadPacket(frame, length, &text);
            break;
    }
    const std::string what = "guild request " + std::to_string(id);
    if (!read || !NeedsHero(what.c_str(), out)) return;
    const WorldGuild& world = m_world.guild;
    SessionGuild& guild = m_guild;
    const std::string hero = ChatName();
    // Null without a guild. It points into guild.members, so it must not be used after a member is
    // added or removed, or after LeaveGuild.
    GuildMember* me = guild.member ? g::FindNamed(guild.members, hero) : nullptr;
    // What the request needs: a guild, and for managing it a master or elder.
    const bool manager = me && me->position <= g::c_Elder;
    // Run by the requests that need a guild, before they touch me. When it returns false the note
    // is already written and the caller just returns; with manage set, a plain member is turned
    // away too.
    const auto needGuild = [&](bool manage) {
        if (!guild.member || !me) {
            PushNote(out, what + ": the hero has no guild: not answered");
            return false;
        }
        if (manage && !manager) {
            PushNote(out, what + ": the hero's position is too low: not answered");
            return false;
        }
        return true;
    };
    std::string name;
    switch (id) {
        case 160: {
            if (two.n2 < 0) {
                PushNote(out, what + ": start " + std::to_string(two.n2) + ": not answered");
                return;
            }
            const uint32_t total = static_cast<uint32_t>(world.list.size());
            Tessarine::NetPacket_SynchGuildList page(160);
            // A start past the end is pulled back to the total. With 25 guilds a start of 30
            // becomes 25, and the page goes out without rows but with the right total.
            page.start = std::min(static_cast<uint32_t>(two.n2), total);
            page.total = total;
            page.stamp = world.stamp;
            // The page ends at the row limit or at the end of the list. The client gets further
            // rows by asking again with a later start.
            for (uint32_t i = page.start; i < total && page.rowCount < page.c_MaxRows; ++i) {
                const WorldGuildRow& row = world.list[i];
                Tessarine::GuildListNetDefine& r = page.rows[page.rowCount++];
                r.name = XStr(row.name);
                r.master = XStr(row.master);
                r.level = static_cast<unsigned char>(row.level);
                r.memberCount = static_cast<unsigned char>(row.members);
                r.flags = static_cast<unsigned char>(row.flags);
                r.shownValue = row.shown;
            }
            if (page.HasHonourNames()) page.honourNames = XStr(world.ranking);
            PushPacket(out, page);
            return;
        }
        case 167:
        case 169: {
            if (!g::ClientName(text.str1, what.c_str(), &name, out)) return;
            const WorldGuildRow* row = world.Find(name);
            if (!row) {
                PushNote(out, what + ": no guild " + d::Printable(text.str1) + ": not answered");
                return;
            }
            // From here on the world's spelling of the name is used, in the list of applications
            // as well as in the reply, and not the text the client sent.
            auto applied = std::find_if(guild.applications.begin(), guild.applications.end(),
                                        [&row](const std::string& a) { return SameGuildName(a, row->name); });
            Tessarine::NetPacket_String reply(id);
            reply.str1 = XStr(row->name);
            if (id == 169) {
                if (applied == guild.applications.end()) {
                    PushNote(out, what + ": no application to " + row->name + ": not answered");
                    return;
                }
                guild.applications.erase(applied);
                PushPacket(out, reply);
                return;
            }
            // These tests come before the one for closed guilds, so a guild's own refusal is sent
            // only to a hero who could otherwise have applied.
            if (guild.member || applied != guild.applications.end() ||
                guild.applications.size() >= g::c_MaxApplications) {
                PushNote(out, what + ": the hero has a guild, applied to " + row->name + " or has " +
                                  std::to_string(g::c_MaxApplications) + " applications: not answered");
                return;
            }
            // Refused applications are not stored, so they do not use up one of the three places.
            if (row->Closed()) {
                // The guild takes no applications: it refuses at once.
                PushNote(out, what + ": " + row->name + " takes no applications: refused");
                Tessarine::NetPacket_String refused(173);
                refused.str1 = reply.str1;
                PushPacket(out, refused);
                return;
            }
            guild.applications.push_back(row->name);
            PushPacket(out, reply);
            return;
        }
        case 158:
            if (!g::ClientName(text.str1, what.c_str(), &name, out)) return;
            FoundGuild(name, out);
            return;
        case 161:
            if (needGuild(false)) SendApplicantPages(out);
            return;
        case 162:
            if (needGuild(false)) SendMemberPages(out);
            return;
        case 163: {
            if (!needGuild(false)) return;
            if (me->position == g::c_Master) {
                PushNote(out, what + ": the master does not leave: not answered");
                return;
            }
            // The name is copied because LeaveGuild replaces the member list that me points into.
            const std::string left = me->name;
            LeaveGuild();
            Tessarine::NetPacket_String reply(163);
            reply.str1 = XStr(left);
            PushPacket(out, reply);
            return;
        }
        case 166:
            if (!needGuild(false)) return;
            if (me->position != g::c_Master) {
                PushNote(out, what + ": only the master dismisses the guild: not answered");
                return;
            }
            LeaveGuild();
            PushNull(out, 166);
            return;
        case 164:
        case 171:
        case 172:
        case 187: {
            // Request 187 asks only for membership here; that the hero is the master is tested
            // further down, together with the target. The other three need a master or an elder.
            if (!g::ClientName(text.str1, what.c_str(), &name, out) || !needGuild(id != 187)) return;
            if (id == 171 || id == 172) {
                GuildApplicant* applicant = g::FindNamed(guild.applicants, name);
                if (!applicant) {
                    PushNote(out, what + ": " + d::Printable(text.str1) + " has not applied: not answered");
                    return;
                }
                // A copy, since the applicant's entry is erased before its name, level and
                // profession are used.
                const GuildApplicant taken = *applicant;
                if (id == 171) {
                    // The guild's level is the row index in the level table, held to the last row:
                    // level 12 with ten rows uses row 9. The fixed maximum applies on top, and
                    // alone when the table is empty.
                    const size_t limit =
                        world.levels.empty()
                            ? g::c_MaxMembers
                            : std::min<size_t>(
                                  g::c_MaxMembers,
                                  world.levels[std::min<size_t>(guild.level, world.levels.size() - 1)]
                                      .maxMembers);
                    // Tested before the applicant is erased, so a full guild keeps them on the
                    // list and they can be accepted later.
                    if (guild.members.size() >= limit) {
                        PushNote(out, what + ": the guild has its " + std::to_string(limit) +
                                          " members: not answered");
                        return;
                    }
                }
                g::EraseNamed(guild.applicants, taken.name);
                if (id == 172) {
                    Tessarine::NetPacket_String reply(172);
                    reply.str1 = XStr(taken.name);
                    PushPacket(out, reply);
                    return;
                }
                GuildMember joined;
                joined.name = taken.name;
                joined.level = taken.level;
                joined.profession = taken.profession;
                joined.position = g::c_Member;
                // The world gives a combat value for just one applicant, the town's chat player.
                // Others keep the value a new GuildMember starts with.
                if (m_world.chat.present && SameGuildName(taken.name, m_world.chat.name))
                    joined.combat = world.applicantCombat;
                guild.members.push_back(joined);
                Tessarine::NetPacket_SynchMember reply(174);
                reply.member = g::MemberRecord(joined.name, joined.level, joined.profession, joined.position,
                                               joined.contribution, joined.combat);
                PushPacket(out, reply);
                return;
            }
            GuildMember* target = g::FindNamed(guild.members, name);
            // The hero cannot be the target, nor can the master, so expelling never leaves the
            // guild without its master. Handing the guild over needs the hero to be the master as
            // well.
            if (!target || SameGuildName(target->name, hero) || target->position == g::c_Master ||
                (id == 187 && me->position != g::c_Master)) {
                PushNote(out, what + ": " + d::Printable(text.str1) +
                                  " is no member the hero may expel or hand the guild to: not answered");
                return;
            }
            // Copied because the next erase moves or removes the entry that target points at.
            const std::string targetName = target->name;
            if (id == 164) {
                g::EraseNamed(guild.members, targetName);
                Tessarine::NetPacket_String reply(165);
                reply.str1 = XStr(targetName);
                PushPacket(out, reply);
                return;
            }
            // Both positions change before either frame is sent, so the list holds one master
            // throughout the replies. The former master becomes a plain member, not an elder, and
            // the new master's frame goes first.
            target->position = g::c_Master;
            me->position = g::c_Member;
            Tessarine::NetPacket_IntString master(181);
            master.n1 = static_cast<int>(g::c_Master);
            master.str1 = XStr(targetName);
            PushPacket(out, master);
            Tessarine::NetPacket_IntString self(181);
            self.n1 = static_cast<int>(g::c_Member);
            self.str1 = XStr(me->name);
            PushPacket(out, self);
            return;
        }
        case 186: {
            if (!g::ClientName(numbered.str1, what.c_str(), &name, out) || !needGuild(true)) return;
            const uint32_t position = static_cast<uint32_t>(numbered.n1);
            GuildMember* target = g::FindNamed(guild.members, name);
            // The target is left out of the count, so naming an elder again does not run into the
            // limit of two. With no such member target is null, nothing is left out, and the test
            // below refuses.
            const size_t elders = static_cast<size_t>(std::count_if(
                guild.members.begin(), guild.members.end(),
                [target](const GuildMember& m) { return &m != target && m.position == g::c_Elder; }));
            // The new position must rank below the hero's own, and so must the target's present
            // one. An elder can therefore not appoint elders or demote one; the only request of
            // theirs that passes sets a member to member again. A negative number becomes a huge
            // position and is refused by the first test.
            if ((position != g::c_Elder && position != g::c_Member) || !target || target == me ||
                me->position >= position || target->position <= me->position ||
                (position == g::c_Elder && elders >= g::c_MaxElders)) {
                PushNote(out, what + ": position " + std::to_string(numbered.n1) + " for " +
                                  d::Printable(numbered.str1) + " refused: not answered");
                return;
            }
            target->position = position;
            Tessarine::NetPacket_IntString reply(181);
            reply.n1 = static_cast<int>(position);
            reply.str1 = XStr(target->name);
            PushPacket(out, reply);
            return;
        }
        case 189: {
            if (!needGuild(true)) return;
            const size_t n = static_cast<size_t>(text.str1.GetLength());
            // The limit counts bytes, not characters. An empty text passes and clears the
            // announcement.
            if (n > WorldGuild::c_MaxAnnouncement) {
                PushNote(out, what + ": an announcement of " + std::to_string(n) + " bytes: not answered");
                return;
            }
            guild.announcement = Text(text.str1);
            Tessarine::NetPacket_String reply(189);
            reply.str1 = text.str1;
            PushPacket(out, reply);
            return;
        }
        case 190:
            if (!needGuild(true)) return;
            // Only 1 closes the guild to applications; another number opens it. The reply carries
            // the state that was stored, not the number sent.
            guild.closed = one.n1 == 1;
            PushInt(out, 190, guild.closed ? 1 : 0);
            return;
        case 195:
            if (!needGuild(false)) return;
            // Tested while the number is still signed, since Pray takes an unsigned index.
            if (one.n1 < 0) {
                PushNote(out, what + ": offering " + std::to_string(one.n1) + ": not answered");
                return;
            }
            Pray(static_cast<uint32_t>(one.n1), out);
            return;
        case 198:
            if (!needGuild(false)) return;
            if (two.n1 < 0 || two.n2 < 0) {
                PushNote(out, what + ": offering " + std::to_string(two.n1) + " for slot " +
                                  std::to_string(two.n2) + ": not answered");
                return;
            }
            DonateMaterials(static_cast<uint32_t>(two.n1), static_cast<uint32_t>(two.n2), out);
            return;
        case 201: {
            if (!needGuild(false)) return;
            // Rows are indexed by level, so the last row has no level after it. An empty table
            // also ends here, which protects the lookup that follows.
            if (guild.level + 1 >= world.levels.size()) {
                PushNote(out,
                         what + ": level " + std::to_string(guild.level) + " is the last of the level table");
                return;
            }
            // The present level's row holds the price of the next level. One request raises one
            // level and keeps the rest: 1300 experience with a need of 1000 leaves 300. The level
            // is sent before the remaining experience.
            const uint32_t need = world.levels[guild.level].need;
            if (guild.exp < need) {
                PushNote(out, what + ": " + std::to_string(guild.exp) + " of " + std::to_string(need) +
                                  " experience: not answered");
                return;
            }
            guild.exp -= need;
            ++guild.level;
            PushInt(out, 175, static_cast<int>(guild.level));
            PushInt(out, 176, static_cast<int>(guild.exp));
            return;
        }
        default: {  // 202
            if (!needGuild(false)) return;
            if (guild.staminaTaken) {
                PushNote(out, what + ": today's stamina was taken: not answered");
                return;
            }
            // Marked as taken even if the level's row gives nothing or there is no table, so a
            // second request is turned away in those cases too.
            guild.staminaTaken = true;
            if (!world.levels.empty()) {
                // Uses the same clamped row index as the member limit, so a level past the table
                // gets the last row's gifts.
                const WorldGuildLevel& row =
                    world.levels[std::min<size_t>(guild.level, world.levels.size() - 1)];
                if (row.stamina != 0) {
                    m_stamina = g::AddCapped(m_stamina, row.stamina, c_MaxValue);
                    SendValue(c_StaminaKind, m_stamina, out);
                }
                if (row.gold != 0) {
                    m_gold = g::AddCapped(m_gold, row.gold, c_MaxValue);
                    SendValue(1, m_gold, out);
                }
            }
            // Sent last, after the stamina and gold it accounts for; SendGuildAtLoading repeats it
            // so that a reloaded client still knows.
            SendValue(g::c_StaminaTakenValue, 1, out);
            return;
        }
    }
}

// Replaces the whole guild state, so members, applicants, applications and contributions go back
// to their starting values in one step. A new field that should outlast the guild has to be copied
// here. Pointers and references into the old member list are invalid afterwards.
void DevSession::LeaveGuild() {
    // The client zeroes the hero's contributions; today's prayers and
    // stamina stay taken.
    SessionGuild kept;
    kept.prayers = m_guild.prayers;
    kept.staminaTaken = m_guild.staminaTaken;
    m_guild = kept;
}

void DevSession::FoundGuild(const std::string& name, std::vector<DevOutput>* out) {
    namespace g = devsessionguild_detail;
    const WorldGuild& world = m_world.guild;
    if (!world.present) {
        PushNote(out, "guild founding: the world has no guild.xml: not answered");
        return;
    }
    // The first reason that holds is the one shown. The gold test also guards the subtraction
    // below: with at least 500 the unsigned purse cannot wrap.
    const char* refusal = m_guild.member               ? "退出当前所在宗门才能建立新的宗门"
                          : world.Find(name)           ? "该宗门名称已存在"
                          : m_gold < g::c_FoundingGold ? "元宝不足"
                                                       : nullptr;
    if (refusal) {
        PushNote(out, "guild founding refused: " + std::string(refusal));
        Refuse(158, refusal, out);
        return;
    }
    m_gold -= g::c_FoundingGold;
    // Value 1 is the hero's gold. The new amount is sent before the guild's own data.
    SendValue(1, m_gold, out);
    SessionGuild& guild = m_guild;
    guild.member = true;
    guild.name = name;
    guild.announcement = world.announcement;
    // A new guild starts at level 1, which is also its row in the level table.
    guild.level = 1;
    guild.exp = world.exp;
    guild.savings = 0;
    guild.closed = false;
    guild.applicants.clear();
    // The hero now has a guild, so open applications elsewhere lapse; OnGuild accepts no new ones
    // while the hero is a member.
    guild.applications.clear();
    guild.members.clear();
    GuildMember master;
    master.name = ChatName();
    master.level = m_heroLevel;
    master.profession = m_profession;
    master.position = g::c_Master;
    master.contribution = guild.contribution;
    master.combat = HeroCombat();
    guild.members.push_back(master);
    guild.skills.clear();
    // The order of the world's skills becomes the slot number the client donates to, so it must
    // not change while the guild lives.
    for (uint32_t record : world.skills) guild.skills.push_back(GuildSkillSlot{record, 0});
    // Arms the chat player's application. A due time of -1 means the clock has not started,
    // because no current time is at hand here; StepGuild sets it.
    guild.applicantPending = world.applicant;
    guild.applicantDueMs = -1;
    PushNote(out, "guild " + devsession_detail::Printable(devworld_detail::XStr(guild.name)) + " founded");
    SendGuildInfo(out);
}

void DevSession::SendGuildInfo(std::vector<DevOutput>* out) {
    namespace g = devsessionguild_detail;
    const SessionGuild& guild = m_guild;
    std::string master;
    // The master is looked up by position on each call, so the name is right after the guild has
    // been handed over.
    for (const GuildMember& m : guild.members)
        if (m.position == g::c_Master) master = m.name;
    Tessarine::NetPacket_SynchGuildInfo info(159);
    info.level = static_cast<unsigned char>(guild.level);
    info.experience = guild.exp;
    info.memberCount = static_cast<unsigned char>(std::min<size_t>(guild.members.size(), 0xFF));
    info.rank = m_world.guild.rank;
    info.contribution = guild.contribution;
    info.savings = guild.savings;
    info.name = devworld_detail::XStr(guild.name);
    info.master = devworld_detail::XStr(master);
    info.announcement = devworld_detail::XStr(guild.announcement);
    for (const GuildSkillSlot& slot : guild.skills) {
        Tessarine::NetPacket_SynchGuildInfo::Skill s;
        s.progress = slot.progress;
        s.skillId = slot.record;
        info.skills.push_back(s);
    }
    PushPacket(out, info);
    // The guild's model starts without members.
    SendMemberPages(out);
}

// Repeats the guild to a client that has loaded again. Nothing is sent without a guild, and
// today's prayers and stamina are sent only if there is something to tell.
void DevSession::SendGuildAtLoading(std::vector<DevOutput>* out) {
    namespace g = devsessionguild_detail;
    if (!m_guild.member) return;
    SendGuildInfo(out);
    if (m_guild.prayers != 0) PushInt(out, 188, static_cast<int>(m_guild.prayers));
    if (m_guild.staminaTaken) SendValue(g::c_StaminaTakenValue, 1, out);
}

// Sends the members in full pages, then an empty page that ends the list. If a page held 20, 45
// members would go as 20, 20, 5 and the empty one; an empty list sends just the last.
void DevSession::SendMemberPages(std::vector<DevOutput>* out) {
    namespace g = devsessionguild_detail;
    typedef Tessarine::NetPacket_SynchGuildMemberList Page;
    const std::vector<GuildMember>& members = m_guild.members;
    for (size_t at = 0; at < members.size(); at += Page::c_MaxMembers) {
        Page page(162);
        for (size_t i = at; i < members.size() && page.count < Page::c_MaxMembers; ++i) {
            const GuildMember& m = members[i];
            page.members[page.count++] =
                g::MemberRecord(m.name, m.level, m.profession, m.position, m.contribution, m.combat);
        }
        PushPacket(out, page);
    }
    Page end(162);
    PushPacket(out, end);
}

void DevSession::SendApplicantPages(std::vector<DevOutput>* out) {
    typedef Tessarine::NetPacket_SynchApplicantList Page;
    const std::vector<GuildApplicant>& applicants = m_guild.applicants;
    // The step equals the most one page takes, so no applicant is skipped or sent twice between
    // two pages.
    for (size_t at = 0; at < applicants.size(); at += Page::c_MaxApplicants) {
        Page page(161);
        for (size_t i = at; i < applicants.size() && page.count < Page::c_MaxApplicants; ++i) {
            Tessarine::ApplicantListNetDefine& a = page.applicants[page.count++];
            a.name = devworld_detail::XStr(applicants[i].name);
            a.level = static_cast<unsigned short>(std::min<uint32_t>(applicants[i].level, 0xFFFF));
            a.profession = static_cast<unsigned char>(applicants[i].profession);
        }
        PushPacket(out, page);
    }
    Page end(161);
    PushPacket(out, end);
}

// The sign of the price names the purse: 20 costs 20 gold, -300 costs 300 copper, 0 is free. False
// means nothing was taken or sent beyond a note, so callers make their other checks first and
// change the guild only after true.
bool DevSession::PayOffer(int32_t price, const std::string& what, std::vector<DevOutput>* out) {
    const uint32_t kind = price > 0 ? 1 : 0;
    // Negated in 64 bits, because the lowest 32-bit number has no positive counterpart in 32 bits.
    const uint32_t amount = static_cast<uint32_t>(price > 0 ? price : -static_cast<int64_t>(price));
    if (amount == 0) return true;
    uint32_t& purse = kind ? m_gold : m_copper;
    if (purse < amount) {
        PushNote(out, what + ": " + std::to_string(amount) + (kind ? " gold" : " copper") +
                          " is more than the hero has: not answered");
        return false;
    }
    purse -= amount;
    SendValue(static_cast<int>(kind), purse, out);
    return true;
}

void DevSession::EarnContribution(const WorldGuildOffer& offer, uint32_t amount,
                                  std::vector<DevOutput>* out) {
    namespace g = devsessionguild_detail;
    // An offer with a negative contribution earns nothing instead of taking some away.
    const uint32_t earned = static_cast<uint32_t>(std::max(offer.contribution, 0));
    SessionGuild& guild = m_guild;
    if (guild.contribution < g::c_MaxContribution)
        guild.contribution = g::AddCapped(guild.contribution, earned, g::c_MaxContribution);
    // The spendable part has its own, separate cap, so it goes on growing once the contribution
    // itself has reached its limit.
    guild.spendable = g::AddCapped(guild.spendable, earned, c_MaxValue);
    // The member list keeps its own copy of the contribution, which the member pages send, so it
    // has to follow here.
    if (GuildMember* me = g::FindNamed(guild.members, ChatName())) me->contribution = guild.contribution;
    // A donation (kind 1); the amount goes to the guild's savings.
    Tessarine::NetPacket_IntIntIntString change(180);
    change.n1 = static_cast<int>(guild.contribution);
    // The low four bits hold the kind and the amount sits above them: 30 gives 30 * 16 + 1 = 481.
    // The amount is held to 27 bits so that the result stays a positive int.
    change.n2 = static_cast<int>((std::min<uint32_t>(amount, 0x7FFFFFF) << 4) | 1u);
    change.n3 = std::max(offer.added, 0);
    change.str1 = devworld_detail::XStr(ChatName());
    PushPacket(out, change);
    PushInt(out, 184, static_cast<int>(guild.spendable));
}

// Checks the offering and the day's count, takes the price, then updates prayers, contribution,
// savings and experience in that order, sending each new value as it goes. A prayer that fails a
// check or cannot be paid leaves the guild as it was.
void DevSession::Pray(uint32_t kind, std::vector<DevOutput>* out) {
    namespace g = devsessionguild_detail;
    const WorldGuild& world = m_world.guild;
    SessionGuild& guild = m_guild;
    const std::string what = "prayer " + std::to_string(kind);
    if (kind >= world.offers.size()) {
        PushNote(out, what + ": no such offering: not answered");
        return;
    }
    const uint32_t allowed = world.PrayersAllowed(m_vipLevel);
    if (guild.prayers >= allowed) {
        PushNote(out, what + ": " + std::to_string(guild.prayers) + " of " + std::to_string(allowed) +
                          " prayers made today: not answered");
        return;
    }
    // The price depends on how many prayers were made before this one, so it must be worked out
    // before the count goes up.
    if (!PayOffer(world.PrayerPrice(kind, guild.prayers), what, out)) return;
    const WorldGuildOffer& offer = world.offers[kind];
    ++guild.prayers;
    PushInt(out, 188, static_cast<int>(guild.prayers));
    const uint32_t amount = static_cast<uint32_t>(std::max(offer.contribution, 0));
    EarnContribution(offer, amount, out);
    // The savings grow by the same amount that EarnContribution has just reported, which keeps the
    // client's sum and this one in step.
    guild.savings = g::AddCapped(guild.savings, amount, c_MaxValue);
    PushInt(out, 196, static_cast<int>(guild.savings));
    // The energy is the guild's experience.
    guild.exp = g::AddCapped(guild.exp, static_cast<uint32_t>(std::max(offer.added, 0)), c_MaxValue);
    PushInt(out, 176, static_cast<int>(guild.exp));
}

// Pays for an offering, credits the hero, adds to the skill's progress and raises the skill when
// the progress reaches its need. Unlike Pray it charges the offer's plain price, and it touches
// neither the day's prayers nor the guild's savings.
void DevSession::DonateMaterials(uint32_t kind, uint32_t slot, std::vector<DevOutput>* out) {
    namespace g = devsessionguild_detail;
    const WorldGuild& world = m_world.guild;
    SessionGuild& guild = m_guild;
    const std::string what = "donation " + std::to_string(kind) + " to skill slot " + std::to_string(slot);
    if (kind >= world.offers.size() || slot >= guild.skills.size()) {
        PushNote(out, what + ": no such offering or slot: not answered");
        return;
    }
    GuildSkillSlot& skill = guild.skills[slot];
    // Looked up before payment, so a donation to a skill that cannot rise costs nothing.
    const auto need = world.needs.find(skill.record);
    if (need == world.needs.end()) {
        PushNote(out, what + ": skill " + std::to_string(skill.record) + " rises no further: not answered");
        return;
    }
    const WorldGuildOffer& offer = world.offers[kind];
    if (!PayOffer(offer.price, what, out)) return;
    // The amount is 0 because a donation to a skill adds nothing to the guild's savings.
    EarnContribution(offer, 0, out);
    skill.progress =
        g::AddCapped(skill.progress, static_cast<uint32_t>(std::max(offer.added, 0)), c_MaxValue);
    Tessarine::NetPacket_IntInt progress(200);
    progress.n1 = static_cast<int>(skill.progress);
    progress.n2 = static_cast<int>(slot);
    PushPacket(out, progress);
    // Below the need, the progress frame is the whole answer.
    if (skill.progress < need->second) return;
    const WorldSkill* record = m_world.FindSkill(skill.record);
    const WorldSkill* next = nullptr;
    if (record && !(record->next == _GUID{}))
        for (const WorldSkill& s : m_world.skills)
            if (s.guid == record->next) next = &s;
    // Without a following record the skill keeps both its record and its progress; the payment and
    // the contribution stand.
    if (!next) {
        PushNote(out, what + ": skill " + std::to_string(skill.record) +
                          " has no next record in the skill table: it stays");
        return;
    }
    skill.record = next->id;
    // The iterator still refers to the old record's need, although skill.record has already
    // changed. Progress beyond it carries over: 90 plus 25 against a need of 100 is sent as 115,
    // then the new skill goes out, then 15. One donation raises one step at most, even if the rest
    // would cover the next need.
    skill.progress -= need->second;
    Tessarine::NetPacket_SynSkill raised(199);
    raised.slot = slot;
    raised.skillGuid = next->guid;
    PushPacket(out, raised);
    // The same packet goes out again with the new progress; n2 still holds the slot.
    progress.n1 = static_cast<int>(skill.progress);
    PushPacket(out, progress);
}

// Tells the caller how long to wait before StepGuild has work: -1 for none, 0 for now, otherwise
// the milliseconds left. A clock not yet started gives 0, so that StepGuild gets called and can
// start it.
int64_t DevSession::GuildStepIn(int64_t nowMs) const {
    if (!m_guild.applicantPending) return -1;
    if (m_guild.applicantDueMs < 0) return 0;
    return m_guild.applicantDueMs > nowMs ? m_guild.applicantDueMs - nowMs : 0;
}

void DevSession::StepGuild(int64_t nowMs, std::vector<DevOutput>* out) {
    namespace g = devsessionguild_detail;
    SessionGuild& guild = m_guild;
    if (!guild.applicantPending) return;
    // The first step after the founding starts the clock.
    if (guild.applicantDueMs < 0) {
        // If the first step comes at 5000 with a delay of 3000, the application is due at 8000,
        // and GuildStepIn at 7000 answers 1000.
        guild.applicantDueMs = nowMs + m_world.guild.applyAfterMs;
        return;
    }
    if (nowMs < guild.applicantDueMs) return;
    // Cleared before the tests below, so a founding brings one attempt: a chat player turned down
    // here does not try again.
    guild.applicantPending = false;
    const WorldChat& chat = m_world.chat;
    // The chat player may already be in one of the lists, or the hero may have left the guild
    // since the clock started, so the state is tested now and not at the founding.
    if (!guild.member || !chat.present || g::FindNamed(guild.members, chat.name) ||
        g::FindNamed(guild.applicants, chat.name) || guild.applicants.size() >= g::c_MaxApplicants) {
        PushNote(out, "the town's chat player does not apply: no guild or already listed");
        return;
    }
    GuildApplicant applicant;
    applicant.name = chat.name;
    // Level and profession come from the town unit the chat player is tied to. Without such a unit
    // the applicant keeps its starting values and still applies.
    for (const WorldTownUnit& u : m_world.town.units) {
        if (u.npc || u.unitId != chat.unit) continue;
        applicant.level = u.level;
        applicant.profession = u.profession;
    }
    // Stored before the frame goes out, so the client can accept or refuse the applicant as soon
    // as it learns of them.
    guild.applicants.push_back(applicant);
    Tessarine::NetPacket_SynchApplicant added(168);
    added.applicant.name = devworld_detail::XStr(applicant.name);
    added.applicant.level = static_cast<unsigned short>(std::min<uint32_t>(applicant.level, 0xFFFF));
    added.applicant.profession = static_cast<unsigned char>(applicant.profession);
    PushNote(out, applicant.name + " applies to the hero's guild");
    PushPacket(out, added);
}

void DevSession::OnFirstGuild(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Null ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("the first guilds (203)", out)) return;
    const WorldGuild& world = m_world.guild;
    // A world without a first guild sends no 203 frame, but the title holders below still follow.
    if (world.first) {
        Tessarine::NetPacket_FirstGuildList first(203);
        first.kind = Tessarine::NetPacket_FirstGuildList::c_FullList;
        first.guildName = devworld_detail::XStr(world.firstName);
        first.masterName = devworld_detail::XStr(world.firstMaster);
        for (const std::string& n : world.firstMembers) first.members.push_back(devworld_detail::XStr(n));
        for (const std::string& n : world.firstElders) first.elders.push_back(devworld_detail::XStr(n));
        PushPacket(out, first);
    }
    // Each title goes in a frame of its own, with its number and the holder's name; with no titles
    // nothing is sent.
    for (const auto& title : world.titles) {
        Tessarine::NetPacket_IntString holder(389);
        holder.n1 = static_cast<int>(title.first);
        holder.str1 = devworld_detail::XStr(title.second);
        PushPacket(out, holder);
    }
}

}  // namespace devserver
