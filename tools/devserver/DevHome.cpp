/*
 * Builds the hero's home, the friends' farms and the farm tables, and checks that they agree.
 * LoadWorldHome takes the hero's side from subject pages (Society, Home, TimePool) and the
 * friends' farms from home.xml, then compares the two in CheckFriends. Pages and home.xml are
 * strict and stop the load with a message; the client's tables and the hero's values are optional
 * and give what they can. It collects into a local WorldHome and moves it into the world at the
 * end, so a failed load leaves world->home untouched. The subjects and the hero's snapshot must be
 * loaded before it.
 */
#include "devserver/DevHome.h"

#include <algorithm>

#include "base/XmlParse.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devhome_detail {

using kdx_singlebyte::XmlNode;
namespace w = devworld_detail;
typedef DevWorldLimits L;
typedef WorldHome H;

// A subject page's text parsed; false when it is not one <root> element.
bool ParsePage(const std::string& xml, const char* root, kdx_singlebyte::XmlParse* doc) {
    // The root's name is looked at only once the text has parsed, as && stops at the first
    // failure.
    return doc->Parse(xml.data(), static_cast<unsigned long>(xml.size())) && w::NameIs(*doc, root);
}

// "A": profession, flags, level, value, byte 7, count shown, stealable
// fields; numbers missing at the end keep their defaults.
bool ParseSocietyNumbers(const std::string& text, WorldSocietyEntry* e) {
    const std::vector<std::string> parts = w::Split(text, ",", true);
    // More than seven numbers are refused; this also keeps the index into the two arrays below
    // within range.
    if (parts.size() > 7) return false;
    // fields and bounds run in the order of the text and must stay in step. "3,1,40" sets
    // profession 3, flags 1 and level 40 and leaves the other four as they were.
    uint32_t* const fields[7] = {&e->profession, &e->flags, &e->level, &e->value, &e->byte7, &e->count, &e->stealable};
    // The last bound has one bit per field: with six fields it is 63, so no bit can name a field
    // that does not exist.
    const uint64_t bounds[7] = {255, 255, 0xFFFF, 0xFFFFFFFFull, 255, 255, (1u << H::c_MaxFields) - 1};
    for (size_t i = 0; i < parts.size(); ++i) {
        // A text that splits into a single empty part means no numbers at all, not a malformed
        // first one.
        if (parts.size() == 1 && parts[0].empty()) break;
        uint64_t v = 0;
        if (!w::ParseU64(parts[i].c_str(), bounds[i], &v)) return false;
        *fields[i] = static_cast<uint32_t>(v);
    }
    return true;
}

// Children other than <S> are passed over. Entries go straight into home, so after false it is
// partly filled and the caller drops it.
bool LoadSociety(const std::string& xml, WorldHome* home) {
    kdx_singlebyte::XmlParse doc;
    if (!ParsePage(xml, "Society", &doc)) return false;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "S")) continue;
        WorldSocietyEntry e;
        std::string numbers;
        // The order matters: N is read before FindSociety looks for a duplicate, and A before its
        // numbers are parsed. FindSociety compares exactly, so names that differ only in letter
        // case count as two people.
        if (home->society.size() >= H::c_MaxSociety || !w::TextAttr(*child, "N", L::c_MaxName, true, &e.name) ||
            !w::TextAttr(*child, "A", L::c_MaxName, false, &numbers) || !ParseSocietyNumbers(numbers, &e) ||
            home->FindSociety(e.name))
            return false;
        home->society.push_back(std::move(e));
    }
    return true;
}

// The attribute names are parameters because the Home page and home.xml spell them differently;
// bounds and checks are shared.
bool LoadField(const XmlNode& node, const char* state, const char* level, const char* quality, const char* kind,
               WorldFarmField* f) {
    // Starts from the state LoadFields chose for this source, and is written back only after the
    // other attributes have passed too.
    int64_t s = f->state;
    // UIntField only bounds the level from above, so 0 is refused separately; levels start at 1.
    if (!w::IntAttr(node, state, WorldFarmField::c_NotPloughed, WorldFarmField::c_Ripe, false, &s) ||
        !w::UIntField(node, level, H::c_MaxLevel, false, &f->level) || f->level == 0 ||
        !w::UIntField(node, quality, H::c_MaxQuality, false, &f->quality) ||
        !w::UIntField(node, kind, H::c_MaxKind, false, &f->kind))
        return false;
    f->state = static_cast<int32_t>(s);
    return true;
}

// The fields of a <farm> (of the page or of home.xml): up to six.
bool LoadFields(const XmlNode& farm, bool page, std::vector<WorldFarmField>* fields) {
    for (const auto& child : farm.m_Nodes) {
        if (!child || !w::NameIs(*child, "field")) continue;
        WorldFarmField f;
        // The two sources start a field from different states, so the same missing attribute means
        // "not ploughed" on the page and "empty" in home.xml.
        f.state = page ? WorldFarmField::c_NotPloughed : WorldFarmField::c_Empty;
        // Only home.xml carries ripeIn on the field itself. For the hero's own fields the time
        // comes from the TimePool page, through LoadGrowth.
        const bool read = page ? LoadField(*child, "State", "Level", "Quality", "Classify", &f)
                               : LoadField(*child, "state", "level", "quality", "kind", &f) &&
                                     w::UIntField(*child, "ripeIn", H::c_MaxSeconds, false, &f.ripeIn);
        // Tested before the append, so a farm with exactly c_MaxFields fields passes and one more
        // refuses the whole farm.
        if (fields->size() >= H::c_MaxFields || !read) return false;
        fields->push_back(f);
    }
    return true;
}

// Fills the hero's own home. Fields get their state here but no ripening time; LoadGrowth has to
// run afterwards.
bool LoadHomePage(const std::string& xml, WorldHome* home) {
    kdx_singlebyte::XmlParse doc;
    if (!ParsePage(xml, "Home", &doc)) return false;
    int64_t feed = 0;
    if (!w::IntAttr(doc, "FeedCount", 0, H::c_Cleanings, false, &feed) ||
        !w::UIntField(doc, "ChickenState", 3, false, &home->chickenState) ||
        !w::UIntField(doc, "StealTimes", H::c_StealsPerDay, false, &home->stealTimes) ||
        !w::UIntField(doc, "CemeteryLev", H::c_MaxThrone, false, &home->throneLevel) ||
        !w::TextAttr(doc, "MyFireLive", L::c_MaxName, false, &home->goddessHost) ||
        !w::TextAttr(doc, "GuestName", L::c_MaxName, false, &home->guest))
        return false;
    home->feedCount = static_cast<int32_t>(feed);
    // Set before the farm is looked at: a page without a <farm> is still a home, just one with no
    // fields.
    home->hasHome = true;
    const XmlNode* farm = doc.FindFirstNode("farm");
    // No <farm> and an empty <farm> differ: the first leaves fields empty, the second gets one
    // default field below.
    if (!farm) return true;
    if (!LoadFields(*farm, true, &home->fields)) return false;
    // A farm that lists no field has one ploughed field, as the client reads it.
    if (home->fields.empty()) home->fields.push_back(WorldFarmField());
    return true;
}

// The growth timers (kinds 2 to 7) of the "TimePool" page for the fields
// that grow; every growing field needs one.
bool LoadGrowth(const std::string& xml, WorldHome* home, std::string* why) {
    kdx_singlebyte::XmlParse doc;
    // An empty text stands for "no timers" and is not parsed. The document then has no nodes, and
    // the check at the end fails only if some field is growing.
    if (!xml.empty() && !ParsePage(xml, "TimePool", &doc)) {
        *why = "the TimePool page is not a <TimePool> element";
        return false;
    }
    // One mark per field. ripeIn alone could not show whether a timer was found, since 0 is a
    // valid time left.
    std::vector<bool> timed(home->fields.size(), false);
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "t")) continue;
        int64_t kind = 0, left = 0;
        // Read as 64-bit values but held to the 32-bit range; negative numbers are allowed, as the
        // clamp below deals with a timer already past.
        if (!w::IntAttr(*child, "e", INT32_MIN, INT32_MAX, false, &kind) ||
            !w::IntAttr(*child, "time", INT32_MIN, INT32_MAX, false, &left)) {
            *why = "a TimePool timer with an \"e\" or \"time\" out of 32 bits";
            return false;
        }
        // Kind 2 belongs to field 0, kind 3 to field 1 and so on. With three fields only kinds 2
        // to 4 are used, and timers outside that range are ignored, not refused.
        if (kind < 2 || kind >= 2 + static_cast<int64_t>(home->fields.size())) continue;
        const size_t index = static_cast<size_t>(kind - 2);
        if (timed[index]) continue;  // the client uses the first timer of a kind
        timed[index] = true;
        // A time of -5 becomes 0 and one beyond c_MaxSeconds becomes c_MaxSeconds. The value is
        // stored whatever the field's state is.
        home->fields[index].ripeIn = static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(left, 0), H::c_MaxSeconds));
    }
    // Runs after the loop because timers may come in a different order from the fields.
    for (size_t i = 0; i < home->fields.size(); ++i) {
        if (home->fields[i].state == WorldFarmField::c_Growing && !timed[i]) {
            *why = "growing field " + std::to_string(i) + " has no TimePool timer of kind " + std::to_string(i + 2);
            return false;
        }
    }
    return true;
}

// Reads one friend's farm from home.xml. Guest and prayer go together: a guest with prayer 0 is
// refused, and so are prayer seconds without a guest or a guest at throne level 0. A throne
// without either is fine.
bool LoadFarm(const XmlNode& node, WorldHome* home) {
    WorldFriendFarm farm;
    int64_t petHouse = 0;
    // petHouse starts below zero, at c_PetHouseClosed, which is why it goes through the signed
    // IntAttr and an int64_t.
    if (home->farms.size() >= H::c_MaxFarms || !w::TextAttr(node, "owner", L::c_MaxName, true, &farm.owner) ||
        !w::IntAttr(node, "petHouse", WorldFriendFarm::c_PetHouseClosed, WorldFriendFarm::c_GiftReady, false,
                    &petHouse) ||
        !w::UIntField(node, "throne", H::c_MaxThrone, false, &farm.throne) ||
        !w::UIntField(node, "prayer", H::c_MaxSeconds, false, &farm.prayer) ||
        !w::TextAttr(node, "guest", L::c_MaxName, false, &farm.guest) || !LoadFields(node, false, &farm.fields))
        return false;
    farm.petHouse = static_cast<int32_t>(petHouse);
    // A goddess prays only at a throne, and only a guest's goddess has time left.
    if ((farm.throne == 0 && !farm.guest.empty()) || (farm.prayer != 0) != !farm.guest.empty()) return false;
    // Owners stay distinct, so FindFarm has one answer. Whether the owner is a friend is left to
    // CheckFriends.
    if (home->FindFarm(farm.owner)) return false;
    home->farms.push_back(std::move(farm));
    return true;
}

// The friends' entries and their farms agree: the fields a friend's entry
// says may be stolen are ripe on its farm, and a throne said to be free is
// there without a guest.
bool CheckFriends(const WorldHome& home, std::string* why) {
    // First direction: each farm must belong to an entry of the Society page that is marked as a
    // friend.
    for (const WorldFriendFarm& farm : home.farms) {
        const WorldSocietyEntry* e = home.FindSociety(farm.owner);
        if (!e || !e->IsFriend()) {
            *why = "the farm of " + farm.owner + " is not of a friend of the Society page";
            return false;
        }
    }
    // Second direction: what an entry promises must exist on the farm. A friend without a farm is
    // fine as long as the entry has no stealable field and no free throne.
    for (const WorldSocietyEntry& e : home.society) {
        const WorldFriendFarm* farm = home.FindFarm(e.name);
        for (size_t i = 0; i < H::c_MaxFields; ++i) {
            // Bit i stands for field i: a value of 5 claims fields 0 and 2, and both must exist
            // and be ripe.
            if (!(e.stealable & (1u << i))) continue;
            if (!e.IsFriend() || !farm || i >= farm->fields.size() ||
                farm->fields[i].state != WorldFarmField::c_Ripe) {
                *why = e.name + " may be stolen from at field " + std::to_string(i) +
                       ", which is no ripe field of a friend's farm";
                return false;
            }
        }
        // Only a set flag is checked; a throne that is in fact free but not flagged passes.
        if ((e.flags & WorldSocietyEntry::c_ThroneFree) &&
            (!e.IsFriend() || !farm || farm->throne == 0 || !farm->guest.empty())) {
            *why = e.name + "'s throne is said to be free, but the friend's farm has none or a guest";
            return false;
        }
    }
    return true;
}

// ---- the client's tables: read as far as they read ----

bool Cell(const std::vector<std::string>& row, size_t column, uint32_t* out) {
    // Also used on the "&"-separated parts of FarmfieldOpen, which have the same shape as a table
    // row.
    return w::CsvCell(row, column, H::c_MaxTableValue, out);
}

// After its header: kind, quality, yield, gold.
void LoadCrops(const std::string& path, WorldHome* home) {
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, H::c_MaxRows + 1);
    // Row 0 is the header. Two limits apply: c_MaxRows on what is read and c_MaxCrops on what is
    // kept.
    for (size_t r = 1; r < rows.size() && home->crops.size() < H::c_MaxCrops; ++r) {
        WorldCrop crop;
        // The first row that does not read ends the table, and the crops before it are kept.
        if (!Cell(rows[r], 0, &crop.kind) || !Cell(rows[r], 1, &crop.quality) ||
            !Cell(rows[r], 2, &crop.yield) || !Cell(rows[r], 3, &crop.gold))
            break;
        home->crops.push_back(crop);
    }
}

// After its header, row k is a field of level k: hero level, currency, price.
void LoadFieldLevels(const std::string& path, WorldHome* home) {
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, H::c_MaxRows + 1);
    // The first row after the header is level 1 and lands in fieldLevels[0]. Column 0 is not read,
    // so the order of the rows decides the level; stopping at a bad row, not skipping it, keeps
    // the later ones from moving down.
    for (size_t r = 1; r < rows.size() && home->fieldLevels.size() < H::c_MaxRows; ++r) {
        WorldFieldRow row;
        if (!Cell(rows[r], 1, &row.heroLevel) || !Cell(rows[r], 2, &row.currency) || !Cell(rows[r], 3, &row.price))
            break;
        home->fieldLevels.push_back(row);
    }
}

// "FarmfieldOpen" of db/global.xml: "level&copper" by field index.
void LoadFieldOpens(const std::string& path, WorldHome* home) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    std::string ignored;
    // A missing or malformed file is not an error here: fieldOpens stays empty and the message is
    // dropped.
    if (!w::ParseWorldFile(path, "global", &doc, &present, &ignored) || !present) return;
    const XmlNode* list = doc.FindFirstNode("FarmfieldOpen");
    if (!list) return;
    for (const std::string& token : w::Split(w::Text(list->m_NameText.value), ",; \t\r\n", false)) {
        // The token "10&500" means hero level 10 and price 500; currency keeps the row's default.
        // Further parts are ignored.
        const std::vector<std::string> parts = w::Split(token, "&", true);
        WorldFieldRow row;
        // Stops at a bad token for the same reason as in LoadFieldLevels: the index in fieldOpens
        // is the index of the field.
        if (home->fieldOpens.size() >= H::c_MaxRows || parts.size() < 2 || !Cell(parts, 0, &row.heroLevel) ||
            !Cell(parts, 1, &row.price))
            break;
        home->fieldOpens.push_back(row);
    }
}

// The snapshot's "Exp" and "Vitality"; 0 when they are not there.
void LoadHeroValues(const std::string& snapshot, WorldHome* home) {
    kdx_singlebyte::XmlParse doc;
    // Without a snapshot that parses, both values stay as WorldHome starts them.
    if (snapshot.empty() || !doc.Parse(snapshot.data(), static_cast<unsigned long>(snapshot.size()))) return;
    // Resets to 0 on a refused value, so a bad number in the snapshot does not fail the load. The
    // two values are handled apart, and one can be kept without the other.
    if (!w::UIntField(doc, "Exp", 0x7FFFFFFFull, false, &home->heroExp)) home->heroExp = 0;
    if (!w::UIntField(doc, "Vitality", 0x7FFFFFFFull, false, &home->heroVitality)) home->heroVitality = 0;
}

}  // namespace devhome_detail

// Exact comparison, unlike the guild names. Used during loading to refuse duplicates and by
// CheckFriends to pair entries with farms. The pointer is lost when society grows.
const WorldSocietyEntry* WorldHome::FindSociety(const std::string& name) const {
    for (const WorldSocietyEntry& e : society)
        if (e.name == name) return &e;
    return nullptr;
}

// The counterpart of FindSociety for farms, with the same exact match on the name.
const WorldFriendFarm* WorldHome::FindFarm(const std::string& owner) const {
    for (const WorldFriendFarm& f : farms)
        if (f.owner == owner) return &f;
    return nullptr;
}

// Kind and quality together are the key. The table is not checked for duplicates, so the first
// matching row wins.
const WorldCrop* WorldHome::FindCrop(uint32_t kind, uint32_t quality) const {
    for (const WorldCrop& c : crops)
        if (c.kind == kind && c.quality == quality) return &c;
    return nullptr;
}

bool LoadWorldHome(DevWorld* world, std::string* error) {
    namespace d = devhome_detail;
    namespace w = devworld_detail;
    typedef WorldHome H;
    // Everything is gathered here; each early return below drops it.
    WorldHome home;
    const std::string pages = world->dir + "subjects.xml";
    // A world without this page has no friends, and then any <farm> in home.xml is refused by
    // CheckFriends.
    if (const WorldSubject* s = world->FindSubject("Society")) {
        if (!d::LoadSociety(s->xml, &home)) {
            *error = pages + ": the Society page holds up to " + std::to_string(H::c_MaxSociety) +
                     " <S> of distinct names of 1..64 bytes, each \"A\" up to seven numbers in bounds "
                     "(stealable fields below 64)";
            return false;
        }
    }
    if (const WorldSubject* s = world->FindSubject("Home")) {
        if (!d::LoadHomePage(s->xml, &home)) {
            *error = pages + ": the Home page needs FeedCount 0..2, ChickenState 0..3, StealTimes 0..5, "
                             "CemeteryLev 0..100, names up to 64 bytes and up to six farm fields of State 0..3, "
                             "Level 1..1000, Quality 0..4 and Classify 0..2";
            return false;
        }
        // A missing TimePool page is passed on as an empty text, so it is accepted unless a field
        // is growing. Without a Home page the timers are not read at all.
        const WorldSubject* timers = world->FindSubject("TimePool");
        std::string why;
        if (!d::LoadGrowth(timers ? timers->xml : std::string(), &home, &why)) {
            *error = pages + ": " + why;
            return false;
        }
    }
    const std::string path = world->dir + "home.xml";
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "home", &doc, &present, error)) return false;
    if (present) {
        // The three durations must not be 0, which UIntField's upper bound alone would let
        // through. The two switch lines must differ, since equal ones could not be told apart.
        if (!w::UIntField(doc, "growSeconds", H::c_MaxSeconds, false, &home.growSeconds) || home.growSeconds == 0 ||
            !w::UIntField(doc, "giftSeconds", H::c_MaxSeconds, false, &home.giftSeconds) || home.giftSeconds == 0 ||
            !w::UIntField(doc, "prayerSeconds", H::c_MaxSeconds, false, &home.prayerSeconds) ||
            home.prayerSeconds == 0 || !w::UIntField(doc, "stealPercent", 100, false, &home.stealPercent) ||
            !w::TextAttr(doc, "ripe", DevWorldLimits::c_MaxName, false, &home.ripeSwitch) ||
            !w::TextAttr(doc, "offline", DevWorldLimits::c_MaxName, false, &home.offlineSwitch) ||
            home.ripeSwitch.empty() || home.offlineSwitch.empty() || home.ripeSwitch == home.offlineSwitch) {
            *error = path + ": <home> needs growSeconds, giftSeconds and prayerSeconds of 1.." +
                     std::to_string(H::c_MaxSeconds) +
                     ", stealPercent 0..100 and two different switch lines (ripe, offline) of 1..64 bytes";
            return false;
        }
        // Reached only with a home.xml; otherwise farms stays empty. Children other than <farm>
        // are passed over.
        for (const auto& child : doc.m_Nodes) {
            if (!child || !w::NameIs(*child, "farm")) continue;
            if (!d::LoadFarm(*child, &home)) {
                *error = path + ": up to " + std::to_string(H::c_MaxFarms) +
                         " <farm>s of distinct owners of 1..64 bytes, petHouse -1..3, throne 0..100, a guest "
                         "(with prayer seconds) only at a throne, and up to six fields of state 0..3, kind "
                         "0..2, quality 0..4, level 1..1000";
                return false;
            }
        }
        home.present = true;
    }
    std::string why;
    // Runs even when home.xml is not there: a Society entry with a stealable field or a free
    // throne then fails for want of a farm. It has to come after both sources are read.
    if (!d::CheckFriends(home, &why)) {
        *error = path + ": " + why;
        return false;
    }
    // Nothing from here on can fail the load.
    d::LoadCrops(world->dir + "../db/csv/farm_plant.csv", &home);
    d::LoadFieldLevels(world->dir + "../db/csv/farm_level.csv", &home);
    d::LoadFieldOpens(world->dir + "../db/global.xml", &home);
    // Needs world->hero.snapshot, so the hero has to be loaded before the home.
    d::LoadHeroValues(world->hero.snapshot, &home);
    world->home = std::move(home);
    return true;
}

}  // namespace devserver
