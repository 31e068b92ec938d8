// The original spirit's tables and the rolls of a session.
#include "devserver/DevCulture.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "base/XmlParse.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devculture_detail {

namespace w = devworld_detail;
typedef WorldCulture C;

// The page's attributes by stat kind.
const char* const c_BonusKeys[C::c_Kinds] = {"nMaxLife",       "nMaxMana",     "nPhysicDamage",
                                             "nPhysicDefence", "nMagicDamage", "nMagicDefence"};
// The stats a roll changes (mana is not trained), and the step of each kind:
// life moves in tens, the others in twos.
const uint32_t c_RolledKinds[] = {0, 2, 3, 4, 5};
const size_t c_RolledCount = sizeof(c_RolledKinds) / sizeof(c_RolledKinds[0]);
int32_t StepOf(uint32_t kind) {
    return kind == 0 ? 10 : 2;
}
// A rise is 1 to 5 steps, a fall 1 to 3.
const int c_MaxRiseSteps = 5;
const int c_MaxFallSteps = 3;
// File row of db/csv/vip.csv (from 0) whose cells allow gold training by level.
const size_t c_VipGoldRow = 63;
// The separators of db/global.xml's lists.
const char c_ListSeparators[] = ",;\r\n\t\b ";

// The client reads a list entry's parts as C's atoi does (text reads 0),
// so the entries, and with them the modes, stay where the client has them.
int32_t AtoiPart(const std::string& part) {
    const long long v = std::strtoll(part.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::max<long long>(std::min<long long>(v, INT32_MAX), INT32_MIN));
}

void LoadConsumes(const std::string& path, WorldCulture* culture) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    std::string ignored;
    if (!w::ParseWorldFile(path, "global", &doc, &present, &ignored) || !present) return;
    // An entry of fewer than four '&'-parts is skipped, as the client skips it.
    for (const std::string& token : w::Split(w::GlobalList(doc, "consume"), c_ListSeparators)) {
        const std::vector<std::string> parts = w::Split(token, "&");
        if (parts.size() < 4) continue;
        if (culture->pills.size() >= C::c_MaxConsumes) break;
        culture->pills.push_back(AtoiPart(parts[2]));
    }
}

// After the header, copper in column 1 and gold in column 2; the table ends
// at the first row that does not read.
void LoadCosts(const std::string& path, WorldCulture* culture) {
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, C::c_MaxCostRows + 1);
    for (size_t r = 1; r < rows.size(); ++r) {
        uint32_t copper = 0, gold = 0;
        if (!w::CsvCell(rows[r], 1, C::c_MaxTableValue, &copper) ||
            !w::CsvCell(rows[r], 2, C::c_MaxTableValue, &gold))
            break;
        culture->costs.emplace_back(copper, gold);
    }
}

// The VIP table's columns after the first are the levels from 0.
void LoadVipGold(const std::string& path, WorldCulture* culture) {
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, c_VipGoldRow + 1);
    if (rows.size() <= c_VipGoldRow || rows[0].size() < 2) return;
    const size_t levels = std::min(rows[0].size() - 1, C::c_MaxVipLevels);
    const std::vector<std::string>& row = rows[c_VipGoldRow];
    for (size_t level = 0; level < levels; ++level)
        culture->vipGold.push_back(level + 1 < row.size() && !row[level + 1].empty());
}

int32_t Clamped(int64_t v) {
    return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(v, INT32_MAX), INT32_MIN));
}

}  // namespace devculture_detail

bool WorldCulture::PillsOf(uint32_t mode, int32_t* out) const {
    if (pills.empty()) return false;
    *out = pills[std::min<size_t>(mode, pills.size() - 1)];
    return true;
}

bool WorldCulture::PriceOf(uint32_t mode, uint32_t today, uint64_t* price) const {
    if (costs.empty()) return false;
    const bool gold = mode == 2 || mode == 3;
    const uint32_t count = (mode == 1 || mode == 3) ? c_TenTimes : 1;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t row = std::min<uint64_t>(uint64_t(today) + i, costs.size() - 1);
        sum += gold ? costs[row].second : costs[row].first;
    }
    *price = sum;
    return true;
}

bool WorldCulture::GoldAllowed(uint32_t vip) const {
    if (vipGold.empty()) return false;
    return vipGold[std::min<size_t>(vip, vipGold.size() - 1)];
}

uint32_t WorldCulture::GoldLevelFrom(uint32_t vip) const {
    for (size_t level = vip; level < vipGold.size(); ++level)
        if (vipGold[level]) return static_cast<uint32_t>(level);
    return 0;
}

bool CulturePage::Read(const std::string& xml) {
    namespace d = devculture_detail;
    namespace w = devworld_detail;
    *this = CulturePage();
    if (xml.empty()) return true;
    kdx_singlebyte::XmlParse node;
    if (!node.Parse(xml.data(), static_cast<unsigned long>(xml.size())) || !w::NameIs(node, "CultureGod"))
        return false;
    for (uint32_t k = 0; k < WorldCulture::c_Kinds; ++k) {
        int64_t v = 0;
        if (!w::IntAttr(node, d::c_BonusKeys[k], INT32_MIN, INT32_MAX, false, &v)) return false;
        bonus[k] = static_cast<int32_t>(v);
    }
    return w::UIntField(node, "nLastUseProficiency", 0xFFFFFFFFull, false, &lastUseProficiency) &&
           w::UIntField(node, "nTodayCultureGodTimes", 0xFFFFFFFFull, false, &todayTimes);
}

std::string CulturePage::Xml() const {
    namespace d = devculture_detail;
    std::string xml = "<CultureGod";
    for (uint32_t k = 0; k < WorldCulture::c_Kinds; ++k)
        xml += std::string(" ") + d::c_BonusKeys[k] + "=\"" + std::to_string(bonus[k]) + "\"";
    xml += " nLastUseProficiency=\"" + std::to_string(lastUseProficiency) + "\"";
    xml += " nTodayCultureGodTimes=\"" + std::to_string(todayTimes) + "\"/>";
    return xml;
}

void CultureState::Roll(uint32_t mode) {
    namespace d = devculture_detail;
    const int32_t scale = (mode == 1 || mode == 3) ? static_cast<int32_t>(WorldCulture::c_TenTimes) : 1;
    // Shuffle the rolled kinds: the first one or two rise, a later one falls.
    uint32_t kinds[d::c_RolledCount];
    std::copy(d::c_RolledKinds, d::c_RolledKinds + d::c_RolledCount, kinds);
    std::shuffle(kinds, kinds + d::c_RolledCount, random);
    const size_t rising = std::uniform_int_distribution<size_t>(1, 2)(random);
    pending.clear();
    for (size_t i = 0; i < rising; ++i) {
        const int steps = std::uniform_int_distribution<int>(1, d::c_MaxRiseSteps)(random);
        pending.push_back({kinds[i], steps * d::StepOf(kinds[i]) * scale});
    }
    for (size_t i = rising; i < d::c_RolledCount; ++i) {
        const int32_t held = page.bonus[kinds[i]];
        if (held <= 0) continue;
        const int steps = std::uniform_int_distribution<int>(1, d::c_MaxFallSteps)(random);
        const int32_t fall = std::min<int32_t>(held, steps * d::StepOf(kinds[i]) * scale);
        pending.push_back({kinds[i], -fall});
        break;
    }
}

uint32_t CultureState::Accept(uint32_t potential) {
    namespace d = devculture_detail;
    uint64_t risen = 0;
    for (const CultureChange& c : pending) {
        if (c.amount > 0) risen += static_cast<uint64_t>(c.amount);
        if (c.kind == 1 || c.kind >= WorldCulture::c_Kinds) continue;
        page.bonus[c.kind] = d::Clamped(int64_t(page.bonus[c.kind]) + c.amount);
    }
    pending.clear();
    return static_cast<uint32_t>(std::min<uint64_t>(risen, potential));
}

bool LoadWorldCulture(DevWorld* world, std::string* error) {
    namespace d = devculture_detail;
    namespace w = devworld_detail;
    WorldCulture culture;
    d::LoadConsumes(world->dir + "../db/global.xml", &culture);
    d::LoadCosts(world->dir + "../db/csv/culturegod.csv", &culture);
    d::LoadVipGold(world->dir + "../db/csv/vip.csv", &culture);
    if (world->hasHero && !world->hero.snapshot.empty()) {
        kdx_singlebyte::XmlParse snapshot;
        const std::string& text = world->hero.snapshot;
        if (!snapshot.Parse(text.data(), static_cast<unsigned long>(text.size())) ||
            !w::UIntField(snapshot, "Proficiency", 0x7FFFFFFFull, false, &culture.potential)) {
            *error =
                world->dir + "hero.xml: the snapshot's Proficiency (the potential) is not a 31-bit number";
            return false;
        }
    }
    if (const WorldSubject* page = world->FindSubject("CultureGod")) {
        CulturePage values;
        if (!values.Read(page->xml)) {
            *error = world->dir +
                     "subjects.xml: the CultureGod page needs one <CultureGod> element with signed 32-bit "
                     "bonuses and unsigned 32-bit nLastUseProficiency and nTodayCultureGodTimes";
            return false;
        }
    }
    world->culture = std::move(culture);
    return true;
}

}  // namespace devserver
