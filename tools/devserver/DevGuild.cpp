/*
 * Builds the world's guild data from guild.xml and the client's tables, and answers lookups on it.
 * LoadWorldGuild fills a local WorldGuild, handing the child elements to the helpers in
 * devguild_detail, then adds the table rows and moves the result into the world as its last step,
 * so a failed load leaves world->guild as it was. The two sources are held to different standards:
 * a bad value in guild.xml stops the load with a message, while a bad value in a table only ends
 * that list. The town and its chat player have to be loaded first, because the applicant, the
 * first guild and the titles are checked against them.
 */
#include "devserver/DevGuild.h"

#include <algorithm>
#include <cctype>

#include "base/XmlParse.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devguild_detail {

using kdx_singlebyte::XmlNode;
namespace w = devworld_detail;
typedef DevWorldLimits L;
typedef WorldGuild G;

// Goes through unsigned char because std::tolower is undefined for negative values, which bytes
// above 0x7F become where char is signed. It works byte by byte, so the length stays the same;
// SameGuildName relies on that.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A signed table number: an optional '-', then digits, within the bound.
bool ParseSigned(const std::string& text, int32_t bound, int32_t* out) {
    // The bound applies to the size of the number whatever its sign, so the negation below cannot
    // overflow. With a bound of 1000, "-250" is parsed as 250 and stored as -250, and "-1001" is
    // refused.
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t v = 0;
    if (!w::ParseU64(text.c_str() + (negative ? 1 : 0), static_cast<uint64_t>(bound), &v)) return false;
    *out = negative ? -static_cast<int32_t>(v) : static_cast<int32_t>(v);
    return true;
}

// The show name of a player of the town who stays, or empty.
std::string TownPlayer(const DevWorld& world, uint32_t unit) {
    // NPCs and players with a leaveAfter other than 0 do not count, as the guild data would
    // otherwise name someone who is gone. A player without a show name goes by the role name.
    // Callers take an empty result as "no such player".
    for (const WorldTownUnit& u : world.town.units)
        if (!u.npc && u.unitId == unit && u.leaveAfter == 0)
            return u.showName.empty() ? u.roleName : u.showName;
    return std::string();
}

// "a,b,c" of town player units into their show names.
bool TownPlayers(const DevWorld& world, const std::string& units, std::vector<std::string>* out) {
    // Appends to out without clearing it, so the limit counts what is already there; LoadFirst
    // clears both lists beforehand. On false, out may hold the names read so far.
    for (const std::string& part : w::Split(units, ",")) {
        uint64_t unit = 0;
        // The limit is tested before each append, so exactly c_MaxFirstNames names are accepted
        // and one more is refused.
        if (out->size() >= G::c_MaxFirstNames || !w::ParseU64(part.c_str(), 0xFFFFFFFFull, &unit))
            return false;
        const std::string name = TownPlayer(world, static_cast<uint32_t>(unit));
        // One unknown, leaving or non-player unit refuses the whole list; it is not just left out.
        if (name.empty()) return false;
        out->push_back(name);
    }
    return true;
}

// Adds one <row> to the list, or returns false when the list is full, a value is out of bounds or
// the name is taken.
bool LoadRow(const XmlNode& node, WorldGuild* guild) {
    WorldGuildRow row;
    // The size test comes first, so a row beyond the limit is refused whatever it holds.
    if (guild->list.size() >= G::c_MaxListed || !w::TextAttr(node, "name", L::c_MaxName, true, &row.name) ||
        !w::TextAttr(node, "master", L::c_MaxName, true, &row.master) ||
        !w::UIntField(node, "level", 255, true, &row.level) ||
        !w::UIntField(node, "members", 255, true, &row.members) ||
        !w::UIntField(node, "flags", 255, false, &row.flags) ||
        !w::UIntField(node, "shown", 0xFFFFFFFFull, false, &row.shown))
        return false;
    // Find ignores letter case, so "Wolves" and "WOLVES" are duplicates. Distinct names are what
    // lets Find stop at its first match.
    if (guild->Find(row.name)) return false;
    guild->list.push_back(std::move(row));
    return true;
}

// The text is kept whole, separators included, because it is sent on in that form; splitting it
// only serves the check of each name. The names need not appear among the <row>s.
bool LoadRanking(const std::string& text, std::string* out) {
    if (text.size() > G::c_MaxRanking) return false;
    for (const std::string& name : w::Split(text, ";"))
        if (name.size() > L::c_MaxName) return false;
    *out = text;
    return true;
}

// Fills the values a newly founded guild starts with. It cannot tell a second <found> from the
// first, so LoadWorldGuild keeps that count itself.
bool LoadFounding(const XmlNode& node, WorldGuild* guild) {
    if (!w::UIntField(node, "rank", 0xFFFFFFFFull, false, &guild->rank) ||
        !w::UIntField(node, "exp", 0x7FFFFFFFull, false, &guild->exp) ||
        !w::TextAttr(node, "announcement", G::c_MaxAnnouncement, false, &guild->announcement))
        return false;
    std::string skills;
    if (!w::TextAttr(node, "skills", L::c_MaxText, false, &skills)) return false;
    guild->skills.clear();
    for (const std::string& part : w::Split(skills, ",")) {
        uint64_t record = 0;
        // The bound and the test for 0 together allow records 1 to 0xFFFFFFFE, the same range
        // LoadNeed takes for its keys. A repeated record is accepted here, as each entry is a slot
        // of its own.
        if (guild->skills.size() >= G::c_MaxSkills || !w::ParseU64(part.c_str(), 0xFFFFFFFEull, &record) ||
            record == 0)
            return false;
        guild->skills.push_back(static_cast<uint32_t>(record));
    }
    return true;
}

// The record is parsed before it is looked up in needs, so the order of these tests matters. A
// progress of 0 is refused, which keeps the stored values within 1..c_MaxNeed.
bool LoadNeed(const XmlNode& node, WorldGuild* guild) {
    uint32_t record = 0, progress = 0;
    if (guild->needs.size() >= G::c_MaxNeeds || !w::UIntField(node, "record", 0xFFFFFFFEull, true, &record) ||
        record == 0 || !w::UIntField(node, "progress", G::c_MaxNeed, true, &progress) || progress == 0 ||
        guild->needs.count(record))
        return false;
    guild->needs[record] = progress;
    return true;
}

// The file names players by unit id; what is stored are their show names, resolved here once. The
// strings do not follow later changes in the town.
bool LoadFirst(const XmlNode& node, const DevWorld& world, WorldGuild* guild) {
    uint32_t master = 0;
    std::string elders, members;
    if (!w::TextAttr(node, "name", L::c_MaxName, true, &guild->firstName) ||
        !w::UIntField(node, "master", 0xFFFFFFFFull, true, &master) ||
        !w::TextAttr(node, "elders", L::c_MaxText, false, &elders) ||
        !w::TextAttr(node, "members", L::c_MaxText, false, &members))
        return false;
    // An empty name means the unit is no staying player; it is tested together with the two lists
    // below.
    guild->firstMaster = TownPlayer(world, master);
    guild->firstElders.clear();
    guild->firstMembers.clear();
    if (guild->firstMaster.empty() || !TownPlayers(world, elders, &guild->firstElders) ||
        !TownPlayers(world, members, &guild->firstMembers))
        return false;
    // Set only after everything resolved. LoadWorldGuild reads this flag to refuse a second
    // <first>.
    guild->first = true;
    return true;
}

// The index bound is c_TitleCount - 1, so with 4 titles the indexes run from 0 to 3.
bool LoadTitle(const XmlNode& node, const DevWorld& world, WorldGuild* guild) {
    uint32_t index = 0, unit = 0;
    if (!w::UIntField(node, "index", G::c_TitleCount - 1, true, &index) ||
        !w::UIntField(node, "unit", 0xFFFFFFFFull, true, &unit))
        return false;
    // One holder per index, but one player may hold several titles. Since the indexes are distinct
    // and bounded, the list cannot grow past c_TitleCount.
    for (const auto& t : guild->titles)
        if (t.first == index) return false;
    const std::string holder = TownPlayer(world, unit);
    if (holder.empty()) return false;
    guild->titles.emplace_back(index, holder);
    return true;
}

// ---- the client's tables: read as far as they read ----

void LoadGlobalRows(const std::string& path, WorldGuild* guild) {
    // The parse message goes to a string nobody reads: a file that is absent or does not parse
    // leaves both lists empty and the load goes on.
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    std::string ignored;
    if (!w::ParseWorldFile(path, "global", &doc, &present, &ignored) || !present) return;
    // Tokens are cut at commas, semicolons and blanks; an offer's parts at '&'.
    for (const std::string& token : w::Split(w::GlobalList(doc, "GuildContributionAtt"), ",; \t\r\n")) {
        // The token "10&5&-200&3" gives contribution 10, second value 5, price -200 and 3 added.
        // Parts after the fourth are ignored.
        const std::vector<std::string> parts = w::Split(token, "&");
        WorldGuildOffer offer;
        // The size of parts is tested before parts[0] to parts[3] are touched. The loop stops at a
        // bad token instead of skipping it, because the position in offers is the kind PrayerPrice
        // is asked for; a skipped token would shift the later kinds.
        if (guild->offers.size() >= G::c_MaxOffers || parts.size() < 4 ||
            !ParseSigned(parts[0], G::c_MaxTableValue, &offer.contribution) ||
            !ParseSigned(parts[1], G::c_MaxTableValue, &offer.second) ||
            !ParseSigned(parts[2], G::c_MaxTableValue, &offer.price) ||
            !ParseSigned(parts[3], G::c_MaxTableValue, &offer.added))
            break;
        guild->offers.push_back(offer);
    }
    // Read independently of the offers above, so a bad offer does not cost the prices. The
    // position counts here too: PrayerPrice uses entry n-1 after n prayers.
    for (const std::string& token : w::Split(w::GlobalList(doc, "GuildQiFuList"), ",; \t\r\n")) {
        int32_t price = 0;
        if (guild->prayerPrices.size() >= G::c_MaxPrayerPrices ||
            !ParseSigned(token, G::c_MaxTableValue, &price))
            break;
        guild->prayerPrices.push_back(price);
    }
}

// The bound fits an int32_t, so a cell has the same upper limit as the signed values from
// ParseSigned.
bool Cell(const std::vector<std::string>& row, size_t column, uint32_t* out) {
    return w::CsvCell(row, column, G::c_MaxTableValue, out);
}

// After its header, row k is guild level k: need, members, stamina, gold in
// columns 1 to 4.
void LoadLevels(const std::string& path, WorldGuild* guild) {
    // One more than c_MaxLevels to make room for the header, which the loop passes over by
    // starting at 1.
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, G::c_MaxLevels + 1);
    for (size_t r = 1; r < rows.size(); ++r) {
        WorldGuildLevel level;
        if (!Cell(rows[r], 1, &level.need) || !Cell(rows[r], 2, &level.maxMembers) ||
            !Cell(rows[r], 3, &level.stamina) || !Cell(rows[r], 4, &level.gold))
            break;
        // Level 1 lands in levels[0], so level k is found at index k - 1.
        guild->levels.push_back(level);
    }
}

// The prayers a day are file row 58 of the VIP table, one column per level.
const size_t c_VipPrayerRow = 58;

// Reads no further than the one row it needs; a shorter table leaves vipPrayers empty, for which
// PrayersAllowed gives 0.
void LoadVipPrayers(const std::string& path, WorldGuild* guild) {
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, c_VipPrayerRow + 1);
    if (rows.size() <= c_VipPrayerRow) return;
    const std::vector<std::string>& row = rows[c_VipPrayerRow];
    // Column 0 is passed over, so column 1 becomes entry 0, the count for VIP level 0. The first
    // cell that is not a number in bounds ends the list.
    for (size_t column = 1; column < row.size() && guild->vipPrayers.size() < G::c_MaxVipLevels; ++column) {
        uint32_t count = 0;
        if (!Cell(row, column, &count)) break;
        guild->vipPrayers.push_back(count);
    }
}

}  // namespace devguild_detail

// The lengths are compared first, which spares two lowered copies for most differing names and
// cannot change the answer.
bool SameGuildName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && devguild_detail::Lower(a) == devguild_detail::Lower(b);
}

// The pointer goes into list and is lost when the list grows, so do not keep it across a
// push_back.
const WorldGuildRow* WorldGuild::Find(const std::string& name) const {
    for (const WorldGuildRow& row : list)
        if (SameGuildName(row.name, name)) return &row;
    return nullptr;
}

// Clamps to the last entry: with 5 entries, VIP level 9 gets entry 4. The empty case must be
// handled first, as size() - 1 would wrap around.
uint32_t WorldGuild::PrayersAllowed(uint32_t vip) const {
    if (vipPrayers.empty()) return 0;
    return vipPrayers[std::min<size_t>(vip, vipPrayers.size() - 1)];
}

// The first prayer of a day costs what its offer says. After that the price depends on the count
// alone: with prices 20 and 50, it is 20 after one prayer and 50 after two, whichever kind is
// asked for. Past the end of that list the offer's own price applies again. An unknown kind costs
// 0.
int32_t WorldGuild::PrayerPrice(size_t kind, uint32_t prayedToday) const {
    if (kind >= offers.size()) return 0;
    if (prayedToday >= 1 && prayedToday <= prayerPrices.size()) return prayerPrices[prayedToday - 1];
    return offers[kind].price;
}

bool LoadWorldGuild(DevWorld* world, std::string* error) {
    namespace d = devguild_detail;
    namespace w = devworld_detail;
    typedef DevWorldLimits L;
    typedef WorldGuild G;
    const std::string path = world->dir + "guild.xml";
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    // A failed parse ends the load, but a file that is not there only leaves present false, and
    // the client's tables are still read.
    if (!w::ParseWorldFile(path, "guild", &doc, &present, error)) return false;
    WorldGuild guild;
    if (present) {
        std::string ranking;
        if (!w::UIntField(doc, "stamp", 0xFFFFFFFFull, false, &guild.stamp) ||
            !w::TextAttr(doc, "ranking", L::c_MaxText, false, &ranking) ||
            !d::LoadRanking(ranking, &guild.ranking)) {
            *error = path + ": <guild> needs a numeric stamp and a ranking of names up to 64 bytes, " +
                     std::to_string(G::c_MaxRanking) + " bytes in all";
            return false;
        }
        // Needed because a <found> may leave its values at 0 or empty, so nothing in guild shows
        // that one was read.
        bool founding = false;
        for (const auto& child : doc.m_Nodes) {
            if (!child) continue;
            const kdx_singlebyte::XmlNode& node = *child;
            // Elements with a name not handled in this chain are passed over without an error.
            if (w::NameIs(node, "row")) {
                if (!d::LoadRow(node, &guild)) {
                    *error = path + ": up to " + std::to_string(G::c_MaxListed) +
                             " <row>s of distinct names and masters of 1..64 bytes, level and members 0..255";
                    return false;
                }
            } else if (w::NameIs(node, "found")) {
                if (founding || !d::LoadFounding(node, &guild)) {
                    *error = path + ": one <found> with a rank, exp, an announcement up to " +
                             std::to_string(G::c_MaxAnnouncement) + " bytes and up to " +
                             std::to_string(G::c_MaxSkills) + " skill record ids";
                    return false;
                }
                founding = true;
            } else if (w::NameIs(node, "need")) {
                if (!d::LoadNeed(node, &guild)) {
                    *error = path + ": up to " + std::to_string(G::c_MaxNeeds) +
                             " <need>s of distinct skill records with a progress of 1.." +
                             std::to_string(G::c_MaxNeed);
                    return false;
                }
            } else if (w::NameIs(node, "applicant")) {
                // Besides refusing a second <applicant>, this requires the town's chat player,
                // since that is who applies. world->chat therefore has to be filled before this
                // function runs.
                if (guild.applicant || !world->chat.present ||
                    !w::UIntField(node, "afterMs", G::c_MaxApplyAfterMs, true, &guild.applyAfterMs) ||
                    !w::UIntField(node, "combat", 0x7FFFFFFFull, false, &guild.applicantCombat)) {
                    *error = path + ": one <applicant> with afterMs 0.." +
                             std::to_string(G::c_MaxApplyAfterMs) + ", and the town's <chat> player to apply";
                    return false;
                }
                guild.applicant = true;
            } else if (w::NameIs(node, "first")) {
                // guild.first is set by LoadFirst itself, so there is no assignment here as there
                // is for the applicant.
                if (guild.first || !d::LoadFirst(node, *world, &guild)) {
                    *error = path + ": one <first> with a name up to 64 bytes, a master and up to " +
                             std::to_string(G::c_MaxFirstNames) +
                             " elders and members, players who stay in the town";
                    return false;
                }
            } else if (w::NameIs(node, "title")) {
                if (!d::LoadTitle(node, *world, &guild)) {
                    *error =
                        path +
                        ": <title>s of distinct indexes 0..3, each held by a player who stays in the town";
                    return false;
                }
            }
        }
        // Set only when guild.xml was there and every handled element passed; the tables alone do
        // not make it true.
        guild.present = true;
    }
    // These return nothing, so from here on the load cannot fail.
    d::LoadGlobalRows(world->dir + "../db/global.xml", &guild);
    d::LoadLevels(world->dir + "../db/csv/guild_level.csv", &guild);
    d::LoadVipPrayers(world->dir + "../db/csv/vip.csv", &guild);
    world->guild = std::move(guild);
    return true;
}

}  // namespace devserver
