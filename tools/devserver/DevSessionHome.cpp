// The session's friends and home: the friend and black lists, the hero's
// farm (planting, harvests with or without gold, new fields, field levels),
// stealing ripe crops from friends' farms, cleaning pet houses, a friend's
// home, and the goddess praying at a throne. The world lines of home.xml
// switch a growing field to ripe and the town's chat player offline.
// Everything stays in memory for the connection.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "base/XmlParse.h"
#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "devserver/DevWorldDetail.h"
#include "net/NetPacket.h"
#include "net/packets/ChatPackets.h"
#include "net/packets/FarmPackets.h"
#include "net/packets/SocietyPackets.h"

namespace devserver {

namespace devsessionhome_detail {

using devworld_detail::Text;
using devworld_detail::XStr;

// This limit counts friends alone. Black-listed players share the same list but count only towards
// c_MaxSociety, which bounds both groups together.
const size_t c_MaxFriends = 48;
// The hero's single values crops of kinds 1 and 2 add to.
const int c_ExpValue = 23;
const int c_VitalityValue = 34;
// Time-pool kinds: the pet's gift, field n's growth (2 + n), the goddess's prayer.
const int c_GiftTimer = 1;
// Field 0 has kind 2 and field 5 has kind 7, so the six fields fill 2 to 7 and stay clear of the
// prayer's 11. HomePage relies on this range to tell the timers it rebuilds from those it copies,
// so another timer kind must not fall inside it.
const int c_GrowthTimer = 2;
const int c_PrayerTimer = 11;
// Home event kind 5: the pet-house state.
const int c_PetHouseEvent = 5;
// The pet house takes cleanings only while it is waiting. The last cleaning needed moves it to
// preparing, and CleanPetHouse then refuses further ones.
const uint32_t c_Preparing = 2;
const uint32_t c_Waiting = 1;
// Throne requests and replies.
const int c_Pray = 13;
// Used in both directions: as a request it calls the goddess home, as a reply it tells the client
// that she is home. The reply carries an empty name.
const int c_CameHome = 15;
const int c_SendAway = 16;
// Goes out under message 106, unlike the other throne kinds here, which travel under 105.
const int c_GuestLeft = 17;
const int c_SpeedUp = 25;
const char c_RipeTipKind[] = "_PlantRipe";
// The ripe notices' ids start well above the world's tips and mails.
const uint64_t c_FirstTipId = 900000;
// The largest signed 32-bit value. Many numbers here are kept unsigned but sent through int
// fields, so capping at this value keeps the casts from turning them negative.
const uint32_t c_MaxValue = 0x7FFFFFFF;

// A name from the client, bounded; false (with a note) for an empty or long one.
bool ClientName(const kdx_singlebyte::XString& text, const std::string& what, std::string* name,
                std::vector<DevOutput>* out) {
    // The length is in bytes, not characters, so a name in a multi-byte encoding reaches the limit
    // with fewer characters. On failure *name keeps its old content, so callers must test the
    // result before they use it.
    const size_t n = static_cast<size_t>(text.GetLength());
    if (n == 0 || n > DevWorldLimits::c_MaxName) {
        PushNote(out, what + " with a name of " + std::to_string(n) + " bytes: not answered");
        return false;
    }
    *name = Text(text);
    return true;
}

// Whole seconds until endMs, 0 once it has passed.
uint32_t SecondsLeft(int64_t endMs, int64_t nowMs) {
    // An end equal to now counts as passed. This test also keeps the difference below positive for
    // the rounding.
    if (endMs <= nowMs) return 0;
    // Adding 999 rounds up, so 1 ms left gives 1 second and 1500 ms gives 2. A timer therefore
    // shows 0 only when it is really over, and a price based on it cannot drop to nothing too
    // early.
    return static_cast<uint32_t>(std::min<int64_t>((endMs - nowMs + 999) / 1000, c_MaxValue));
}

// The gold a growth or prayer with s seconds left costs to end now: half a
// gold per started minute and one more, truncated, at least 1.
uint32_t SpeedUpPrice(uint32_t s) {
    // Nothing left costs nothing, and PayHome accepts a price of 0 without touching the purse.
    // Without this line the minimum of 1 below would charge for a timer that has already run out.
    if (s == 0) return 0;
    // Examples: 1 second gives 61 / 60 = 1, halved to 0 and raised to 1; 600 seconds give 660 / 60
    // = 11, halved to 5; 3600 seconds give 61, halved to 30. Both divisions truncate. SecondsLeft
    // caps s at c_MaxValue, so adding 60 cannot overflow.
    return std::max<uint32_t>(1, ((s + 60) / 60) / 2);
}

// The sum is formed in 64 bits, so it cannot wrap before it is compared with the cap. A value
// already near the cap stops there instead of starting again from a small number.
uint32_t AddCapped(uint32_t value, uint32_t amount) {
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(value) + amount, c_MaxValue));
}

// Sends one list entry under the given id: 125 when the entry is added or confirmed by OnSociety,
// 126 when a switch or a throne changes its flags.
void PushEntry(std::vector<DevOutput>* out, unsigned short id, const WorldSocietyEntry& e) {
    Tessarine::NetPacket_UpdateSociety p(id);
    p.name = XStr(e.name);
    // The wire field has 16 bits. The cap sends level 70000 as 65535, where a bare cast would wrap
    // it to 4464.
    p.level = static_cast<unsigned short>(std::min<uint32_t>(e.level, 0xFFFF));
    p.profession = static_cast<unsigned char>(e.profession);
    p.flags = static_cast<unsigned char>(e.flags);
    p.kept = static_cast<unsigned char>(e.byte7);
    p.shownNumber = static_cast<unsigned char>(e.count);
    p.stealableFields = static_cast<unsigned char>(e.stealable);
    p.keptValue = e.value;
    PushPacket(out, p);
}

void PushIntInt(std::vector<DevOutput>* out, unsigned short id, int n1, int n2) {
    Tessarine::NetPacket_IntInt p(id);
    p.n1 = n1;
    p.n2 = n2;
    PushPacket(out, p);
}

void PushIntString(std::vector<DevOutput>* out, unsigned short id, int n1, const std::string& text) {
    Tessarine::NetPacket_IntString p(id);
    p.n1 = n1;
    p.str1 = XStr(text);
    PushPacket(out, p);
}

// Searches home records by their owner's exact name. The pointer leads into the vector itself, so
// changes through it last, and it holds only until the vector grows or is replaced. An owner
// without a record gives null, which callers must test.
template <class T>
T* FindOwned(std::vector<T>& list, const std::string& name) {
    for (T& entry : list)
        if (entry.owner == name) return &entry;
    return nullptr;
}

}  // namespace devsessionhome_detail

// Replaces the time source for the whole session; an empty function brings back the steady clock.
// Ripening and prayer ends are stored as absolute times of the clock in use, so set it before
// StartHome: ends computed on one clock mean nothing on another.
void DevSession::SetClock(std::function<int64_t()> clock) {
    m_clock = std::move(clock);
}

// The steady clock does not jump when the system time is changed, so running timers keep their
// length. Its zero point is arbitrary: only differences between two readings have a meaning, and
// the value must not be shown as a date.
int64_t DevSession::NowMs() const {
    if (m_clock) return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Builds the session's own copy of the home from the starting world, so that planting, stealing
// and praying change m_home and not the world's data. The world gives times as seconds from the
// start; they become absolute milliseconds here. One reading of the clock serves all of them, so
// fields with equal ripeIn ripen together.
void DevSession::StartHome() {
    const WorldHome& world = Start().home;
    const int64_t now = NowMs();
    SessionHome home;
    home.society = world.society;
    for (const WorldFarmField& f : world.fields)
        home.fields.push_back(HomeField{f, now + int64_t(f.ripeIn) * 1000});
    home.feedCount = world.feedCount;
    home.chickenState = world.chickenState;
    home.steals = world.stealTimes;
    home.host = world.goddessHost;
    home.guest = world.guest;
    for (const WorldFriendFarm& farm : world.farms) {
        HomeFarm f;
        f.owner = farm.owner;
        f.petHouse = farm.petHouse;
        f.throne = farm.throne;
        f.guest = farm.guest;
        // Without a guest no prayer runs on the throne, so the end is 0 whatever the world's
        // prayer length says. OnCemetery restores the same pair, empty guest and 0, when the
        // goddess leaves.
        f.prayerEndMs = farm.guest.empty() ? 0 : now + int64_t(farm.prayer) * 1000;
        for (const WorldFarmField& field : farm.fields)
            f.fields.push_back(HomeField{field, now + int64_t(field.ripeIn) * 1000});
        home.farms.push_back(std::move(f));
    }
    home.exp = world.heroExp;
    home.vitality = world.heroVitality;
    // RipenSwitch raises this number before it uses it, so the first notice gets at least the id
    // after c_FirstTipId.
    home.lastTip = devsessionhome_detail::c_FirstTipId;
    // The whole home is replaced at once, so notices, stolen fields and cleaned houses of an
    // earlier start do not survive into the new one.
    m_home = std::move(home);
}

// ---- the pages ----

bool DevSession::HomePage(const std::string& name, std::string* xml) const {
    namespace d = devsession_detail;
    namespace h = devsessionhome_detail;
    // The pages are written from the session's present state, so a client that asks again sees its
    // own plantings, thefts and cleanings. The three names Society, Home and TimePool are
    // answered; for another name the function returns false and leaves *xml untouched.
    const SessionHome& home = m_home;
    // Writes one attribute with its leading space and escapes the value, so a quote or an angle
    // bracket in a player's name cannot break the page.
    const auto attr = [](const char* key, const std::string& value) {
        return std::string(" ") + key + "=\"" + d::XmlEscaped(value) + "\"";
    };
    if (name == "Society") {
        std::string page = "<Society>";
        for (const WorldSocietyEntry& e : home.society) {
            std::string numbers;
            // The seven numbers are told apart only by their place in the comma-separated list,
            // for example "1,3,20,0,0,0,5" for profession 1, flags 3, level 20 and stealable 5.
            // Changing the order here changes what the reader of the page makes of them.
            for (uint32_t v : {e.profession, e.flags, e.level, e.value, e.byte7, e.count, e.stealable})
                numbers += (numbers.empty() ? "" : ",") + std::to_string(v);
            page += "<S" + attr("N", e.name) + attr("A", numbers) + "/>";
        }
        *xml = page + "</Society>";
        return true;
    }
    if (name == "Home") {
        std::string cleaned;
        // Each name is followed by a semicolon, the last one too: two cleaned houses give "a;b;".
        for (const std::string& owner : home.cleaned) cleaned += owner + ";";
        std::string page = "<Home" + attr("FeedCount", std::to_string(home.feedCount)) +
                           attr("ChickenState", std::to_string(home.chickenState)) +
                           attr("StealTimes", std::to_string(home.steals)) +
                           attr("CemeteryLev", std::to_string(Start().home.throneLevel));
        // The three names below are left out when empty, so the page has no attribute at all for a
        // goddess at home or a throne without a guest.
        if (!cleaned.empty()) page += attr("IFed", cleaned);
        if (!home.host.empty()) page += attr("MyFireLive", home.host);
        if (!home.guest.empty()) page += attr("GuestName", home.guest);
        page += "><farm>";
        for (const HomeField& f : home.fields)
            page += "<field" + attr("State", std::to_string(f.field.state)) +
                    attr("Level", std::to_string(f.field.level)) +
                    attr("Classify", std::to_string(f.field.kind)) +
                    attr("Quality", std::to_string(f.field.quality)) + "/>";
        *xml = page + "</farm></Home>";
        return true;
    }
    // What follows is the TimePool page alone. It joins two sources: the world's timers, copied
    // unchanged, and the session's own growth and prayer timers, computed from their stored end
    // times.
    if (name != "TimePool") return false;
    // The world's timers but those the session runs: the fields' growth and
    // the goddess's prayer, which follow as they now stand.
    const auto running = [](int64_t kind) {
        return kind == h::c_PrayerTimer ||
               (kind >= h::c_GrowthTimer &&
                kind < h::c_GrowthTimer + static_cast<int64_t>(WorldHome::c_MaxFields));
    };
    // LastSecs is the full length and time the part still left. The larger of the two is written
    // as the length, because a field of the starting world may need longer than growSeconds: with
    // 600 configured and 900 left, the length becomes 900, so the rest never exceeds the whole.
    const auto timer = [&attr](int kind, uint32_t length, uint32_t left) {
        return "<t" + attr("e", std::to_string(kind)) + attr("Synch", "1") +
               attr("LastSecs", std::to_string(std::max(length, left))) + attr("Loop", "0") +
               attr("time", std::to_string(left)) + "/>";
    };
    const WorldSubject* world = Start().FindSubject("TimePool");
    kdx_singlebyte::XmlParse doc;
    // A world without this subject, or with text that does not parse, is no error: read stays
    // false, nothing is copied, and the page holds just the session's own timers.
    const bool read = world && doc.Parse(world->xml.data(), static_cast<unsigned long>(world->xml.size()));
    std::string page = "<TimePool";
    if (read)
        for (const kdx_singlebyte::XmlAttrib& a : doc.m_Attribs)
            page += attr(a.name.c_str(), a.value.c_str());
    page += ">";
    for (const auto& child : doc.m_Nodes) {
        // Testing read here keeps out nodes that a failed parse may have left in the document.
        // Elements other than "t" are skipped as well.
        if (!read || !child || std::string(child->m_NameText.name.c_str()) != "t") continue;
        const kdx_singlebyte::XString* kind = child->FindAttrib("e");
        // Drops the world's version of a timer the session runs itself. Copied too, it would
        // appear twice, once with the starting value and once with the present one. A "t" without
        // an "e" attribute has no kind to compare and is copied.
        if (kind && running(std::strtoll(kind->c_str(), nullptr, 10))) continue;
        page += "<t";
        for (const kdx_singlebyte::XmlAttrib& a : child->m_Attribs)
            page += attr(a.name.c_str(), a.value.c_str());
        page += "/>";
    }
    // Read once, so all the timers on the page are measured from the same moment.
    const int64_t now = NowMs();
    // The position in the list decides the timer's kind, so field 3 is written as kind 5. A
    // growing field whose time has run out is still listed with 0 seconds, since its state stays
    // growing until RipenSwitch or a harvest changes it.
    for (size_t i = 0; i < home.fields.size() && i < WorldHome::c_MaxFields; ++i)
        if (home.fields[i].field.state == WorldFarmField::c_Growing)
            page += timer(h::c_GrowthTimer + static_cast<int>(i), m_world.home.growSeconds,
                          h::SecondsLeft(home.fields[i].ripeAtMs, now));
    // The prayer is listed only while time is left, although the host may stay set after that:
    // passing time alone does not send the goddess home.
    if (!home.host.empty() && home.prayerEndMs > now)
        page += timer(h::c_PrayerTimer, m_world.home.prayerSeconds, h::SecondsLeft(home.prayerEndMs, now));
    *xml = page + "</TimePool>";
    return true;
}

// ---- friends ----

void DevSession::OnSociety(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace h = devsessionhome_detail;
    // Handles three requests that each carry one name: 122 removes an entry, 121 adds a friend,
    // and another id black-lists. Friends and black-listed players share one list, told apart by
    // their flags, so a name stands in it at most once and moves between the groups in place.
    Tessarine::NetPacket_String ask(0);
    const std::string what = "friend request " + std::to_string(id);
    std::string name;
    // The tests run from left to right and stop at the first failure: the packet must be read
    // before its name is checked, and name is filled only when all of them pass.
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero(what.c_str(), out) ||
        !h::ClientName(ask.str1, what, &name, out))
        return;
    std::vector<WorldSocietyEntry>& society = m_home.society;
    auto found = std::find_if(society.begin(), society.end(),
                              [&name](const WorldSocietyEntry& e) { return e.name == name; });
    // Removal comes before the tests for the hero's own name and the limits, since neither matters
    // for taking an entry out. It serves friends and black-listed players alike.
    if (id == 122) {
        if (found == society.end()) {
            PushNote(out, what + ": " + d::Printable(ask.str1) + " is not listed: not answered");
            return;
        }
        society.erase(found);
        m_home.stolen.erase(name);
        Tessarine::NetPacket_String removed(122);
        // The client's own text is echoed, so the name it gets back has exactly the bytes it sent.
        removed.str1 = ask.str1;
        PushPacket(out, removed);
        return;
    }
    // The hero goes by two names, the role name and the chat name, and neither may enter the
    // hero's own list.
    if (SameGuildName(name, m_heroName) || SameGuildName(name, ChatName())) {
        PushNote(out, what + ": the hero's own name: not answered");
        return;
    }
    const bool befriend = id == 121;
    const bool wasFriend = found != society.end() && found->IsFriend();
    if (befriend && wasFriend) {
        // Already a friend: the entry as it stands.
        h::PushEntry(out, 125, *found);
        return;
    }
    // Counts entries with the friend flag only. A black-listed player who becomes a friend is
    // counted as one more, so this test applies to him too, while the test on the list's size
    // below does not.
    if (befriend && static_cast<size_t>(std::count_if(society.begin(), society.end(), [](const WorldSocietyEntry& e) {
                        return e.IsFriend();
                    })) >= h::c_MaxFriends) {
        Refuse(121, "好友数已达到上限", out);
        return;
    }
    // Only a new name makes the list longer. A listed player who changes groups is let through
    // even when the list is full.
    if (found == society.end() && society.size() >= WorldHome::c_MaxSociety) {
        PushNote(out, what + ": " + std::to_string(WorldHome::c_MaxSociety) + " players listed: not answered");
        return;
    }
    // A player the world knows keeps its level and profession; anyone else
    // is a new player, offline.
    WorldSocietyEntry entry;
    // These defaults hold for a name that neither the world's society list nor its town knows.
    entry.name = name;
    entry.profession = 1;
    if (const WorldSocietyEntry* known = m_world.home.FindSociety(name)) {
        entry = *known;
    } else {
        // The town is the second source, asked only when the world's society list has no such
        // player.
        const std::vector<WorldTownUnit>& units = m_world.town.units;
        for (size_t i = 0; i < units.size(); ++i) {
            const WorldTownUnit& u = units[i];
            // A unit is matched by the name it shows, with the role name used only when the shown
            // one is empty. Units that are not players are passed over, so an npc's name ends up
            // as an unknown player.
            if (u.npc || (u.showName.empty() ? u.roleName : u.showName) != name) continue;
            entry.profession = u.profession;
            entry.level = u.level;
            // m_left runs parallel to the town's units: a player marked there has left and is
            // listed as offline.
            entry.flags = m_left[i] ? 0 : WorldSocietyEntry::c_Online;
            break;
        }
    }
    // The entry was rebuilt from the world's data, whose online bit may be out of date, for
    // example after OfflineSwitch. That one bit is therefore taken from the entry already listed,
    // and the other flags come from the rebuilt one.
    if (found != society.end()) entry.flags = (entry.flags & ~WorldSocietyEntry::c_Online) |
                                              (found->flags & WorldSocietyEntry::c_Online);
    if (befriend) {
        entry.flags |= WorldSocietyEntry::c_Friend;
    } else {
        // A black-listed player shares no farm and no throne.
        entry.flags &= WorldSocietyEntry::c_Online;
        // The mask of stealable fields is emptied along with the flags, as StealField tests both
        // the friend flag and this mask.
        entry.stealable = 0;
    }
    if (found != society.end())
        *found = entry;
    else
        society.push_back(entry);
    PushNote(out, name + (befriend ? " added as a friend" : " black-listed"));
    // Sends the local copy, not *found: for a new player found is the end iterator, and push_back
    // may have moved the list.
    h::PushEntry(out, 125, entry);
}

// ---- the home ----

void DevSession::OnHome(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace h = devsessionhome_detail;
    // Works in two steps: the first switch picks the packet layout that belongs to the id and
    // reads it, the second checks the arguments and hands them on. A new id needs a case in both.
    // Without one it is read as an empty packet and then treated as throne request 105.
    Tessarine::NetPacket_String text(0);
    Tessarine::NetPacket_Plant plant(0);
    Tessarine::NetPacket_IntInt two(0);
    Tessarine::NetPacket_Int one(0);
    Tessarine::NetPacket_Null none(0);
    Tessarine::NetPacket_IntString numbered(0);
    bool read = false;
    switch (id) {
        case 90:
        case 98:
            read = d::ReadPacket(frame, length, &text);
            break;
        case 91:
            read = d::ReadPacket(frame, length, &plant);
            break;
        case 93:
            read = d::ReadPacket(frame, length, &two);
            break;
        case 95:
            read = d::ReadPacket(frame, length, &one);
            break;
        case 96:
        case 105:
            read = d::ReadPacket(frame, length, &numbered);
            break;
        default:  // 94, 102
            read = d::ReadPacket(frame, length, &none);
            break;
    }
    const std::string what = "home request " + std::to_string(id);
    // Nothing below runs on a packet that could not be read or before a hero is chosen, so the
    // methods called from here may use m_heroName without a test of their own.
    if (!read || !NeedsHero(what.c_str(), out)) return;
    // Field indexes name one of the six fields.
    const auto fieldIndex = [&](long long index) {
        // The index is taken as long long so that a large unsigned one from the plant packet stays
        // large: 4294967295 is refused as too big instead of turning into -1. The methods called
        // later depend on this range, StealField even for its bit shift.
        if (index >= 0 && index < static_cast<long long>(WorldHome::c_MaxFields)) return true;
        PushNote(out, what + ": field " + std::to_string(index) + " is none of the six: not answered");
        return false;
    };
    std::string name;
    switch (id) {
        case 90:
            if (h::ClientName(text.str1, what, &name, out)) CleanPetHouse(name, out);
            return;
        case 91:
            if (fieldIndex(plant.fieldIndex)) PlantField(static_cast<int>(plant.fieldIndex), plant.cropKind, plant.quality, out);
            return;
        case 93:
            // Only the exact value 1 asks to end the growth with gold; other values mean a plain
            // harvest.
            if (fieldIndex(two.n1)) HarvestField(two.n1, two.n2 == 1, out);
            return;
        case 94:
            OpenField(out);
            return;
        case 95:
            if (fieldIndex(one.n1)) RaiseField(one.n1, out);
            return;
        case 96:
            if (fieldIndex(numbered.n1) && h::ClientName(numbered.str1, what, &name, out))
                StealField(numbered.n1, name, out);
            return;
        case 98:
            if (h::ClientName(text.str1, what, &name, out)) SendFriendFarm(name, out);
            return;
        case 102:
            // Where the hero's goddess prays, or that she is home.
            if (m_home.host.empty())
                h::PushIntString(out, 105, h::c_CameHome, std::string());
            else
                h::PushIntString(out, 105, h::c_Pray, m_home.host);
            return;
        default: {  // 105
            // The name may be empty here, because calling the goddess home or sending a guest away
            // needs none, so ClientName with its refusal of empty names does not fit. Only the
            // length is bounded, and OnCemetery itself demands a name for a prayer.
            const size_t n = static_cast<size_t>(numbered.str1.GetLength());
            if (n > DevWorldLimits::c_MaxName) {
                PushNote(out, what + " with a name of " + std::to_string(n) + " bytes: not answered");
                return;
            }
            OnCemetery(numbered.n1, h::Text(numbered.str1), out);
            return;
        }
    }
}

// Takes a price from the copper (currency 0) or the gold (other numbers) and reports the new
// balance. A false result means that the refusal is already sent under the given id and nothing
// was taken, so callers just return. They call it after all their other checks, so that no refusal
// follows a payment.
bool DevSession::PayHome(unsigned short id, uint32_t currency, uint32_t price, std::vector<DevOutput>* out) {
    if (price == 0) return true;
    // A reference, so the subtraction below changes the member itself. Numbers above 1 would also
    // reach the gold, which is why RaiseField turns them away before it calls.
    uint32_t& purse = currency == 0 ? m_copper : m_gold;
    if (purse < price) {
        Refuse(id, currency == 0 ? "你的铜币不足" : "你的元宝不足", out);
        return false;
    }
    purse -= price;
    SendValue(static_cast<int>(currency), purse, out);
    return true;
}

// Credits a harvested or stolen crop by its kind: 0 gives copper, 1 experience, and the others
// vitality. The two latter are capped at c_MaxValue and sent as the new total, not as the amount
// gained.
void DevSession::GainCrop(uint32_t kind, uint32_t amount, std::vector<DevOutput>* out) {
    namespace h = devsessionhome_detail;
    // Reached when no crop row matches the field or the row yields nothing. The harvest or theft
    // has already happened by then; only the reward is missing, and the note says why.
    if (amount == 0) {
        PushNote(out, "a crop of kind " + std::to_string(kind) + " without a yield in the crop rows");
        return;
    }
    switch (kind) {
        case 0:
            GainCopper(amount, out);
            return;
        case 1:
            m_home.exp = h::AddCapped(m_home.exp, amount);
            SendNotedValue(h::c_ExpValue, m_home.exp, out);
            return;
        default:
            m_home.vitality = h::AddCapped(m_home.vitality, amount);
            SendNotedValue(h::c_VitalityValue, m_home.vitality, out);
            return;
    }
}

void DevSession::CleanPetHouse(const std::string& owner, std::vector<DevOutput>* out) {
    namespace h = devsessionhome_detail;
    SessionHome& home = m_home;
    const bool own = SameGuildName(owner, m_heroName) || SameGuildName(owner, ChatName());
    // The hero may ask by role name or by chat name. Both are turned into the role name, so the
    // list of cleaned houses holds one name for the house and asking under the other does not
    // allow a second cleaning.
    const std::string house = own ? m_heroName : owner;
    const bool cleanedToday = std::any_of(home.cleaned.begin(), home.cleaned.end(),
                                          [&house](const std::string& c) { return SameGuildName(c, house); });
    if (own) {
        // The hero's own house has a state and a gift, so its tests differ from those of a
        // friend's house below. Of the states that block a cleaning, only preparing gets a refusal
        // the player can read.
        if (home.chickenState == h::c_Preparing) {
            Refuse(90, "宠物正在准备礼物", out);
            return;
        }
        if (home.chickenState != h::c_Waiting) {
            PushNote(out, "the hero's pet house is in state " + std::to_string(home.chickenState) +
                              ", not waiting to be cleaned: not answered");
            return;
        }
        if (home.feedCount >= WorldHome::c_Cleanings) {
            Refuse(90, "宠舍已经很干净了", out);
            return;
        }
        if (cleanedToday) {
            Refuse(90, "同一个宠舍每天只能清扫一次", out);
            return;
        }
        ++home.feedCount;
        home.cleaned.push_back(house);
        // For the own house the number is the new count of cleanings.
        h::PushIntString(out, 90, home.feedCount, m_heroName);
        if (home.feedCount >= WorldHome::c_Cleanings) {
            // Clean enough: the pet prepares its thank-you gift.
            home.chickenState = h::c_Preparing;
            // The new state is sent first and the gift's countdown after it.
            h::PushIntInt(out, 89, h::c_PetHouseEvent, static_cast<int>(home.chickenState));
            h::PushIntInt(out, 103, h::c_GiftTimer, static_cast<int>(m_world.home.giftSeconds));
        }
        return;
    }
    HomeFarm* farm = h::FindOwned(home.farms, owner);
    if (!farm) {
        PushNote(out, "pet house of " + owner + ": no such home: not answered");
        return;
    }
    if (cleanedToday) {
        Refuse(90, "同一个宠舍每天只能清扫一次", out);
        return;
    }
    // A closed house is marked by a special value in the same field that otherwise counts the
    // cleanings, so it must be ruled out before the field is compared and raised.
    if (farm->petHouse == WorldFriendFarm::c_PetHouseClosed) {
        PushNote(out, "pet house of " + owner + " is not open: not answered");
        return;
    }
    if (farm->petHouse >= WorldHome::c_Cleanings) {
        Refuse(90, "宠舍已经很干净了", out);
        return;
    }
    ++farm->petHouse;
    home.cleaned.push_back(farm->owner);
    // The -1 stands where the own house sends its count: cleaning at a friend's leaves the hero's
    // own count as it was. The friend's new count follows in message 99.
    h::PushIntString(out, 90, -1, farm->owner);
    // The friend's home, when it shows, follows its pet house.
    h::PushIntString(out, 99, farm->petHouse, farm->owner);
}

void DevSession::PlantField(int index, int kind, int quality, std::vector<DevOutput>* out) {
    namespace h = devsessionhome_detail;
    // The checks go from the field to the crop and end with the payment, so a refused planting
    // costs nothing and leaves the field as it was. A field not yet in the list is treated like
    // one that is not ploughed.
    std::vector<HomeField>& fields = m_home.fields;
    const size_t i = static_cast<size_t>(index);
    if (i >= fields.size() || fields[i].field.state == WorldFarmField::c_NotPloughed) {
        Refuse(91, "该块农田还未开垦", out);
        return;
    }
    if (fields[i].field.state != WorldFarmField::c_Empty) {
        Refuse(91, "该块农田中尚有作物", out);
        return;
    }
    // Negative numbers are sorted out before the cast, which would turn -1 into 4294967295. They
    // end in the same refusal as a crop without a row.
    const WorldCrop* crop = kind < 0 || quality < 0 ? nullptr
                                                    : m_world.home.FindCrop(static_cast<uint32_t>(kind),
                                                                            static_cast<uint32_t>(quality));
    if (!crop) {
        Refuse(91, "获取作物数据错误", out);
        return;
    }
    if (!PayHome(91, 1, crop->gold, out)) return;
    const uint32_t grow = m_world.home.growSeconds;
    HomeField& f = fields[i];
    f.field.kind = crop->kind;
    f.field.quality = crop->quality;
    f.field.state = WorldFarmField::c_Growing;
    // The field stores the moment it ripens, while the client gets the number of seconds in
    // message 103 below. Both come from the same grow value, so they must change together.
    f.ripeAtMs = NowMs() + int64_t(grow) * 1000;
    Tessarine::NetPacket_Plant planted(91);
    planted.fieldIndex = static_cast<unsigned int>(index);
    planted.cropKind = kind;
    planted.quality = quality;
    PushPacket(out, planted);
    h::PushIntInt(out, 103, h::c_GrowthTimer + index, static_cast<int>(grow));
}

// Empties a ripe field, or a growing one if the player pays to end the growth, and credits the
// crop. A successful harvest sends the balance and a timer of 0 if the growth was cut short, then
// the emptied field, then the gain.
void DevSession::HarvestField(int index, bool speedUp, std::vector<DevOutput>* out) {
    namespace h = devsessionhome_detail;
    std::vector<HomeField>& fields = m_home.fields;
    const size_t i = static_cast<size_t>(index);
    if (i >= fields.size() || fields[i].field.state == WorldFarmField::c_NotPloughed) {
        Refuse(93, "该块农田还未开垦", out);
        return;
    }
    HomeField& f = fields[i];
    if (f.field.state == WorldFarmField::c_Empty) {
        Refuse(93, "该块农田中没有作物", out);
        return;
    }
    if (f.field.state == WorldFarmField::c_Growing) {
        if (!speedUp) {
            Refuse(93, "作物尚未成熟", out);
            return;
        }
        // The price follows the time left now: 600 seconds cost 5 gold. Once the time has run out
        // the price is 0 and PayHome lets the harvest through without a payment. If the gold is
        // short, the field goes on growing.
        if (!PayHome(93, 1, h::SpeedUpPrice(h::SecondsLeft(f.ripeAtMs, NowMs())), out)) return;
        // A length of 0 ends the field's countdown at the client, which would otherwise run on
        // over an empty field.
        h::PushIntInt(out, 103, h::c_GrowthTimer + index, 0);
    }
    // Only the state is reset. The kind and quality stay in the field and are still needed below
    // to find the crop's row; the next planting overwrites them.
    f.field.state = WorldFarmField::c_Empty;
    PushInt(out, 93, index);
    const WorldCrop* crop = m_world.home.FindCrop(f.field.kind, f.field.quality);
    GainCrop(f.field.kind, crop ? crop->yield : 0, out);
}

void DevSession::OpenField(std::vector<DevOutput>* out) {
    // Fields are opened strictly in order, so the list's size is both the number of open fields
    // and the index of the next one.
    std::vector<HomeField>& fields = m_home.fields;
    if (fields.size() >= WorldHome::c_MaxFields) {
        Refuse(94, "你的农田已没有待开垦的土地了", out);
        return;
    }
    const std::vector<WorldFieldRow>& rows = m_world.home.fieldOpens;
    // The table of rows may be shorter than the six fields allow. This test keeps the access below
    // within its bounds.
    if (fields.size() >= rows.size()) {
        Refuse(94, "未找到开垦数据", out);
        return;
    }
    // With three fields open, row 3 gives the level and copper price for the fourth, and the reply
    // names field 3.
    const WorldFieldRow& row = rows[fields.size()];
    if (m_heroLevel < row.heroLevel) {
        Refuse(94, "你的等级不足", out);
        return;
    }
    if (!PayHome(94, 0, row.price, out)) return;
    fields.push_back(HomeField());
    // The size has already grown by one, so the new field's index is the size less one.
    PushInt(out, 94, static_cast<int>(fields.size() - 1));
}

void DevSession::RaiseField(int index, std::vector<DevOutput>* out) {
    namespace h = devsessionhome_detail;
    std::vector<HomeField>& fields = m_home.fields;
    const size_t i = static_cast<size_t>(index);
    if (i >= fields.size() || fields[i].field.state == WorldFarmField::c_NotPloughed) {
        Refuse(95, "需要先开垦土地才能升级", out);
        return;
    }
    WorldFarmField& f = fields[i].field;
    if (f.state != WorldFarmField::c_Empty) {
        Refuse(95, "需要先收取作物才能进行土地升级", out);
        return;
    }
    // The row of a field's current level prices its next one.
    const std::vector<WorldFieldRow>& rows = m_world.home.fieldLevels;
    // The number of rows sets the highest level: with five rows a field rises from level 0 to 5
    // and is then refused. The test also guards the access to the row below.
    if (f.level >= rows.size()) {
        Refuse(95, "该块土地已达到最大等级", out);
        return;
    }
    const WorldFieldRow& row = rows[f.level];
    if (m_heroLevel < row.heroLevel) {
        Refuse(95, "你的等级不足", out);
        return;
    }
    // PayHome knows two purses and would take the gold for other currency numbers, so such a row
    // is turned away here.
    if (row.currency > 1) {
        PushNote(out, "field level " + std::to_string(f.level) + " costs currency " + std::to_string(row.currency) +
                          ", which the devserver does not keep: not answered");
        return;
    }
    if (!PayHome(95, row.currency, row.price, out)) return;
    // Raised only after the payment succeeded. The reply carries the new level, not the old one.
    ++f.level;
    h::PushIntInt(out, 95, index, static_cast<int>(f.level));
}

void DevSession::StealField(int index, const std::string& owner, std::vector<DevOutput>* out) {
    namespace h = devsessionhome_detail;
    SessionHome& home = m_home;
    const auto entry = std::find_if(home.society.begin(), home.society.end(),
                                    [&owner](const WorldSocietyEntry& e) { return e.name == owner; });
    // One bit per field, so field 0 is 1 and field 2 is 4. The same layout serves the friend's
    // mask of stealable fields and the session's record of stolen ones. OnHome has already limited
    // the index to 0 to 5, which keeps the shift valid.
    const uint32_t bit = 1u << index;
    if (entry == home.society.end() || !entry->IsFriend()) {
        Refuse(96, "对方不是你的好友，无法偷取", out);
        return;
    }
    if (home.steals >= WorldHome::c_StealsPerDay) {
        Refuse(96, "你今天已经没有偷菜的机会了", out);
        return;
    }
    // Looked up with find, not with [], so that a refused theft does not leave an empty record for
    // this owner.
    const auto stolen = home.stolen.find(owner);
    if (stolen != home.stolen.end() && (stolen->second & bit)) {
        Refuse(96, "你今天已经偷过这块地了", out);
        return;
    }
    HomeFarm* farm = h::FindOwned(home.farms, owner);
    // Three things must agree: the friend's entry offers the field, the home has such a field, and
    // the crop on it is ripe. The order matters, because the farm pointer and the index are tested
    // before the field is read.
    if (!(entry->stealable & bit) || !farm || static_cast<size_t>(index) >= farm->fields.size() ||
        farm->fields[static_cast<size_t>(index)].field.state != WorldFarmField::c_Ripe) {
        Refuse(96, "无法偷取这块地", out);
        return;
    }
    ++home.steals;
    // Creates the record with 0 at the first theft from this owner and adds the field's bit. After
    // fields 0 and 2 the reply carries 1 + 4 = 5, which is the whole mask and not just the new
    // bit.
    const uint32_t bits = (home.stolen[owner] |= bit);
    Tessarine::NetPacket_IntIntString reply(96);
    reply.n1 = static_cast<int>(home.steals);
    reply.n2 = static_cast<int>(bits);
    reply.str1 = h::XStr(owner);
    PushPacket(out, reply);
    // The friend's field stays ripe and keeps its crop. It is the bit recorded above that prevents
    // a second theft.
    const WorldFarmField& f = farm->fields[static_cast<size_t>(index)].field;
    const WorldCrop* crop = m_world.home.FindCrop(f.kind, f.quality);
    const uint32_t yield = crop ? crop->yield : 0;
    // A share of the crop; never nothing of a crop that yields.
    const uint32_t share = m_world.home.stealPercent == 0 || yield == 0
                               ? 0
                               : std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t(yield) *
                                                                              m_world.home.stealPercent / 100));
    // With 10 percent, a yield of 30 gives 3, and a yield of 5 gives 0, which is raised to 1. The
    // product is formed in 64 bits so that a large yield cannot overflow. A share of 0 ends in
    // GainCrop's note.
    GainCrop(f.kind, share, out);
}

void DevSession::SendFriendFarm(const std::string& owner, std::vector<DevOutput>* out) {
    namespace h = devsessionhome_detail;
    const HomeFarm* farm = h::FindOwned(m_home.farms, owner);
    if (!farm) {
        PushNote(out, "the home of " + owner + ": no such home: not answered");
        return;
    }
    // One reading of the clock serves the prayer and all the fields, so the times in the packet
    // fit together.
    const int64_t now = NowMs();
    Tessarine::NetPacket_FriendFarmData data(98);
    data.petHouseState = static_cast<unsigned int>(farm->petHouse);
    data.throneLevel = static_cast<int>(farm->throne);
    // The guest decides whether a prayer runs. Without one the time is 0, whatever end is stored.
    data.prayerSecondsLeft = farm->guest.empty() ? 0 : static_cast<int>(h::SecondsLeft(farm->prayerEndMs, now));
    data.friendName = h::XStr(farm->owner);
    data.prayingOwnerName = h::XStr(farm->guest);
    for (size_t i = 0; i < farm->fields.size(); ++i) {
        const HomeField& f = farm->fields[i];
        Tessarine::FarmFieldDefine field;
        // The index is the field's place in the list, the same number StealField later expects
        // from the client.
        field.fieldIndex = static_cast<unsigned int>(i);
        field.cropKind = static_cast<int>(f.field.kind);
        field.quality = static_cast<int>(f.field.quality);
        // Only a growing field has a time to send. For the other states ripeAtMs may hold an old
        // value, so 0 goes out instead.
        field.secondsToRipe = f.field.state == WorldFarmField::c_Growing ? h::SecondsLeft(f.ripeAtMs, now) : 0;
        field.state = f.field.state;
        data.fields.push_back(field);
    }
    PushPacket(out, data);
}

void DevSession::OnCemetery(int kind, const std::string& name, std::vector<DevOutput>* out) {
    namespace h = devsessionhome_detail;
    SessionHome& home = m_home;
    // The hero's goddess leaves the throne she prays at.
    const auto leave = [&home]() {
        // Only a friend's throne has a record to clear. When the goddess prays at the hero's own
        // throne no farm is found, and just the session's host and end are reset. This must run
        // while home.host still holds the name.
        if (HomeFarm* farm = h::FindOwned(home.farms, home.host)) {
            farm->guest.clear();
            farm->prayerEndMs = 0;
        }
        home.host.clear();
        home.prayerEndMs = 0;
    };
    switch (kind) {
        case h::c_Pray: {
            if (name.empty()) {
                PushNote(out, "prayer at a throne without a name: not answered");
                return;
            }
            // Computed once, so that the friend's throne and the hero's own state end at the same
            // moment.
            const int64_t end = NowMs() + int64_t(m_world.home.prayerSeconds) * 1000;
            std::string host;
            if (SameGuildName(name, m_heroName) || SameGuildName(name, ChatName())) {
                if (m_world.home.throneLevel == 0) {
                    Refuse(105, "功能尚未开启", out);
                    return;
                }
                if (!home.guest.empty()) {
                    Refuse(105, "我的王座内有女神了", out);
                    return;
                }
                // The old throne is given up only after all the checks have passed, so a refused
                // request leaves a running prayer untouched. The same order holds for a friend's
                // throne below.
                leave();
                host = m_heroName;
            } else {
                const auto entry = std::find_if(home.society.begin(), home.society.end(),
                                                [&name](const WorldSocietyEntry& e) { return e.name == name; });
                if (entry == home.society.end() || !entry->IsFriend()) {
                    Refuse(105, "对方不是你的好友", out);
                    return;
                }
                HomeFarm* farm = h::FindOwned(home.farms, name);
                if (!(entry->flags & WorldSocietyEntry::c_ThroneFree) || !farm || farm->throne == 0 ||
                    (!farm->guest.empty() && farm->owner != home.host)) {
                    Refuse(105, "对方的王座已经有女神在聚灵了", out);
                    return;
                }
                leave();
                // Named as the client names its hero ("me" is the role name).
                farm->guest = m_heroName;
                farm->prayerEndMs = end;
                host = farm->owner;
            }
            home.host = host;
            home.prayerEndMs = end;
            h::PushIntString(out, 105, h::c_Pray, host);
            h::PushIntInt(out, 103, h::c_PrayerTimer, static_cast<int>(m_world.home.prayerSeconds));
            // Sent last, after the new state is stored. For the hero's own throne it usually finds
            // no entry and sends nothing, as OnSociety does not add the hero to the list.
            SetThroneFree(host, false, out);
            return;
        }
        case h::c_CameHome:
        case h::c_SpeedUp:
            // Both requests end the prayer and differ in the price: calling her home is free,
            // while speeding up costs gold by the time left. Payment comes before any change, so
            // too little gold leaves her praying.
            if (home.host.empty()) {
                Refuse(105, "你的女神没有在聚灵中", out);
                return;
            }
            if (kind == h::c_SpeedUp &&
                !PayHome(105, 1, h::SpeedUpPrice(h::SecondsLeft(home.prayerEndMs, NowMs())), out))
                return;
        {
            // A copy is needed because leave() clears home.host, and the name is used afterwards
            // to mark the throne as free.
            const std::string host = home.host;
            leave();
            // A length of 0 stops the countdown in both cases, but its place differs: before the
            // reply when gold was paid, after it when she is simply called home.
            if (kind == h::c_SpeedUp) h::PushIntInt(out, 103, h::c_PrayerTimer, 0);
            h::PushIntString(out, 105, h::c_CameHome, std::string());
            if (kind == h::c_CameHome) h::PushIntInt(out, 103, h::c_PrayerTimer, 0);
            SetThroneFree(host, true, out);
            return;
        }
        case h::c_SendAway:
            if (home.guest.empty()) {
                Refuse(105, "王座中没有正在聚灵的其它女神", out);
                return;
            }
            // Sends another player's goddess away from the hero's throne. The hero's own goddess
            // is held in home.host and is not affected.
            home.guest.clear();
            h::PushIntInt(out, 106, h::c_GuestLeft, 1);
            return;
        default:
            PushNote(out, "throne request " + std::to_string(kind) + ": no such request: not answered");
            return;
    }
}

// ---- the switches and the ripe notices ----

bool DevSession::OnHomeSwitch(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    // Gets a world chat line and compares its whole text with the two switch lines. True means the
    // line was used up as a switch; false, also for an unreadable packet or another channel,
    // leaves it to the caller.
    Tessarine::NetPacket_Msg line(0);
    if (!m_hero || !devsession_detail::ReadPacket(frame, length, &line) || line.channel != 0) return false;
    const std::string text = devworld_detail::Text(line.text);
    if (text == m_world.home.ripeSwitch) {
        RipenSwitch(out);
        return true;
    }
    if (text == m_world.home.offlineSwitch) {
        OfflineSwitch(out);
        return true;
    }
    return false;
}

void DevSession::RipenSwitch(std::vector<DevOutput>* out) {
    namespace h = devsessionhome_detail;
    std::vector<HomeField>& fields = m_home.fields;
    // Takes the first growing field by index and ripens just that one, so several growing fields
    // need the line several times.
    const auto growing = std::find_if(fields.begin(), fields.end(), [](const HomeField& f) {
        return f.field.state == WorldFarmField::c_Growing;
    });
    if (growing == fields.end()) {
        PushNote(out, "switch: no field grows, none ripens");
        return;
    }
    growing->field.state = WorldFarmField::c_Ripe;
    const int index = static_cast<int>(growing - fields.begin());
    PushNote(out, "switch: field " + std::to_string(index) + " ripens");
    // The field's change is sent before the limit on notices is looked at, so the field ripens
    // even when no further notice can be added.
    PushInt(out, 92, index);
    if (m_home.tips.size() >= c_MaxHomeTips) {
        PushNote(out, std::to_string(c_MaxHomeTips) + " ripe notices wait: no further notice");
        return;
    }
    // The search goes on from the last id given and skips ids that the world's tips, its mails or
    // a waiting notice already use. As lastTip only rises, the id of a notice already taken is not
    // given out again, and a late request cannot hit a newer one.
    uint64_t id = m_home.lastTip;
    do {
        ++id;
    } while (m_world.FindTip(id) || m_world.FindMail(static_cast<int64_t>(id)) || m_home.tips.count(id));
    m_home.lastTip = id;
    m_home.tips.insert(id);
    Tessarine::NetPacket_Tipinfo tip(135);
    tip.tipId = id;
    tip.kind = h::c_RipeTipKind;
    PushPacket(out, tip);
}

// A friend's throne taken or left by the hero's goddess: the friend's entry
// says so (126). The hero's own throne has no entry.
void DevSession::SetThroneFree(const std::string& owner, bool free, std::vector<DevOutput>* out) {
    namespace h = devsessionhome_detail;
    std::vector<WorldSocietyEntry>& society = m_home.society;
    const auto entry =
        std::find_if(society.begin(), society.end(), [&owner](const WorldSocietyEntry& e) { return e.name == owner; });
    // Also the way out when the friend was removed from the list while the goddess prayed there:
    // the throne is freed, but there is no entry left to update.
    if (entry == society.end()) return;
    if (free)
        entry->flags |= WorldSocietyEntry::c_ThroneFree;
    else
        entry->flags &= ~WorldSocietyEntry::c_ThroneFree;
    h::PushEntry(out, 126, *entry);
}

void DevSession::OfflineSwitch(std::vector<DevOutput>* out) {
    namespace h = devsessionhome_detail;
    const WorldChat& chat = m_world.chat;
    std::vector<WorldSocietyEntry>& society = m_home.society;
    const auto entry =
        std::find_if(society.begin(), society.end(), [&chat](const WorldSocietyEntry& e) { return e.name == chat.name; });
    // The first test matters even when a name matches: without a chat player in the world there is
    // nobody to switch. A player already offline changes nothing, so repeating the line only adds
    // a note.
    if (!chat.present || entry == society.end() || !(entry->flags & WorldSocietyEntry::c_Online)) {
        PushNote(out, "switch: the town's chat player is not listed online: nothing changes");
        return;
    }
    entry->flags &= ~WorldSocietyEntry::c_Online;
    PushNote(out, "switch: " + chat.name + " goes offline");
    h::PushEntry(out, 126, *entry);
}

bool DevSession::OnHomeTipTaken(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    Tessarine::NetPacket_Int64 ask(0);
    // The erase is both the test and the change: it gives 0 for an id that does not wait here, and
    // the false result leaves the request to the caller. Asking twice for one notice therefore
    // succeeds only once. The packet must be read first, as ask.n1 has no meaning before that.
    if (!m_hero || !devsession_detail::ReadPacket(frame, length, &ask) ||
        m_home.tips.erase(static_cast<uint64_t>(ask.n1)) == 0)
        return false;
    PushNote(out, "ripe notice " + std::to_string(ask.n1) + " taken");
    Tessarine::NetPacket_Int64 taken(136);
    taken.n1 = ask.n1;
    PushPacket(out, taken);
    return true;
}

}  // namespace devserver
