// What the store keeps of a signed-in hero: its state in named parts, each
// a compact binary record (a format number, then the fields in order), and
// the way back. A part read from the database is outside input: every count
// and length is checked against a bound and the bytes present, and a part
// that does not read whole is left as the world starts it.
#include <chrono>
#include <string>

#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"

namespace devserver {

namespace devsessionsave_detail {

// Each record starts with this number, and Reader turns down a part that carries another one.
// Fields have no tags, so a field added, moved or resized in a Write function needs the same
// change in its reader, and a new number here makes parts written in the older layout fail at once
// instead of being read out of step.
const uint32_t c_Format = 1;
// Bounds of what a part may hold.
const size_t c_MaxText = 64 * 1024;
// Applies to the skills, culture and famous pages, which are each saved as one string of XML.
const size_t c_MaxPage = 256 * 1024;
// Length in bytes, not characters. It covers names of heroes, guilds, hosts and guests, and
// redeemed codes as well.
const size_t c_MaxName = 256;
// The general cap for lists that have no limit of their own in the world or the ledgers. Only the
// readers apply it, so lowering it makes longer lists that are already saved unreadable.
const size_t c_MaxList = 4096;
// Slots run from 0 to c_MaxSlot inclusive, hence one more than the highest slot number. It caps
// each wallet and the treasure list.
const size_t c_MaxGoods = DevWorldLimits::c_MaxSlot + 1;

// Builds one part by appending to a string. Nothing in the output names or separates the fields,
// so the order of calls is the format, and the matching reader has to make the same calls in the
// same order.
class Writer {
public:
    Writer() { U32(c_Format); }
    void U32(uint32_t v) {
        // Lowest byte first whatever the host's byte order: 0x01020304 is appended as 04 03 02 01.
        // The shift and mask work on the value, so a save moves between machines unchanged.
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // A negative number goes out as its two's complement pattern, so -1 becomes four FF bytes and
    // the cast in the reader's I32 brings it back.
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) {
        // Low half first, which keeps all eight bytes in the same low-to-high order that U32 uses.
        // The reader's U64 joins the halves in that order.
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void Bool(bool v) { bytes += v ? '\1' : '\0'; }
    void Str(const std::string& s) {
        // The length prefix lets text hold any byte, quotes and zeros included, with no escaping.
        // An empty string still takes four bytes, which is why the readers count 4 for each string
        // in their smallest entry sizes.
        U32(static_cast<uint32_t>(s.size()));
        bytes += s;
    }
    void Count(size_t n) { U32(static_cast<uint32_t>(n)); }

    // The record so far, starting with the format number. The Save and Write functions take it
    // once the last field is in.
    std::string bytes;
};

// Each read fails (and every later one with it) when the bytes run out or a
// value is out of bounds.
class Reader {
public:
    // Keeps a reference to the bytes, not a copy, so the string has to outlive the reader. A
    // record too short for the format number, or with a different one, leaves the reader failed
    // from the start.
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {
        uint32_t format = 0;
        // Take refuses to move while m_ok is false, so it has to be true before the format number
        // can be read. The next line then sets it to the real outcome.
        m_ok = true;
        m_ok = U32(&format) && format == c_Format;
    }
    bool U32(uint32_t* v) {
        if (!Take(4)) return false;
        uint32_t r = 0;
        // Take has already moved past the four bytes, so they are read back from m_at - 4. The
        // step through unsigned char matters where char is signed: a byte of FF would otherwise
        // widen to 0xFFFFFFFF and set the higher bytes too.
        for (int i = 0; i < 4; ++i)
            r |= static_cast<uint32_t>(static_cast<unsigned char>(m_bytes[m_at - 4 + i])) << (8 * i);
        *v = r;
        return true;
    }
    // The value is stored before it is compared with the maximum, so after a false return the
    // target may hold the refused number. Callers read into locals or copies and drop them.
    bool U32(uint32_t* v, uint32_t maxValue) { return U32(v) && Check(*v <= maxValue); }
    bool I32(int32_t* v) {
        uint32_t u = 0;
        if (!U32(&u)) return false;
        *v = static_cast<int32_t>(u);
        return true;
    }
    bool U64(uint64_t* v) {
        uint32_t low = 0, high = 0;
        if (!U32(&low) || !U32(&high)) return false;
        *v = (static_cast<uint64_t>(high) << 32) | low;
        return true;
    }
    bool I64(int64_t* v) {
        uint64_t u = 0;
        if (!U64(&u)) return false;
        *v = static_cast<int64_t>(u);
        return true;
    }
    bool Bool(bool* v) {
        if (!Take(1)) return false;
        const char c = m_bytes[m_at - 1];
        // Only the two bytes the Writer makes are accepted. Another value here most likely means
        // the fields are being read out of step, so the whole part is given up.
        if (!Check(c == '\0' || c == '\1')) return false;
        *v = c == '\1';
        return true;
    }
    bool Str(std::string* s, size_t maxBytes) {
        uint32_t n = 0;
        // The bound is tested before the bytes are taken, so a length that is too large fails
        // without a copy being made. On success m_at stands just past the text, and the copy
        // starts n bytes back.
        if (!U32(&n) || !Check(n <= maxBytes) || !Take(n)) return false;
        s->assign(m_bytes, m_at - n, n);
        return true;
    }
    // A count of entries of at least minEntryBytes each: within the bound
    // and the bytes left.
    bool Count(size_t* n, size_t maxCount, size_t minEntryBytes) {
        uint32_t v = 0;
        // Callers size their vectors from this count, so it has to be believable before anything
        // is allocated. With 39 bytes left and entries of at least 8, at most 39 / 8 = 4 pass, and
        // a count of 5 fails. Dividing the bytes left, rather than multiplying the count, also
        // avoids overflow. The entry size must not exceed the true minimum, or good records would
        // be refused.
        if (!U32(&v) || !Check(v <= maxCount && v <= (m_bytes.size() - m_at) / (minEntryBytes ? minEntryBytes : 1)))
            return false;
        *n = v;
        return true;
    }
    // Everything read, and nothing left over.
    bool Done() const { return m_ok && m_at == m_bytes.size(); }
    bool Ok() const { return m_ok; }

private:
    // Makes a failed test permanent: m_ok is never set back to true after the constructor. It
    // returns m_ok rather than the test, so a check that holds still gives false once an earlier
    // read has failed.
    bool Check(bool holds) {
        if (!holds) m_ok = false;
        return m_ok;
    }
    // The one place that moves the position. It steps over n bytes and the caller looks back at
    // them. Since m_at never passes the size, the unsigned subtraction cannot wrap, and a failed
    // call leaves the position where it was.
    bool Take(size_t n) {
        if (!m_ok || m_bytes.size() - m_at < n) return m_ok = false;
        m_at += n;
        return true;
    }

    const std::string& m_bytes;
    size_t m_at = 0;
    bool m_ok = false;
};

// Time by the system clock, which still means something after a restart. Session times count from
// a clock of their own, so saved timers are shifted by the difference between the two, in ToWallMs
// and FromWallMs.
int64_t WallNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// ---- the ledgers' entries ----

std::string WriteRewards(const RewardState& s, const std::function<int64_t(int64_t)>& wall) {
    Writer w;
    // Callers pass the conversion to wall time in, so these functions need no session. Only the
    // two end times go through it; the other fields are counts and flags that do not depend on a
    // clock.
    w.Count(s.achievements.size());
    for (const auto& a : s.achievements) {
        w.I32(a.first);
        w.I32(a.second.value);
        w.I32(a.second.flag);
        w.U64(a.second.gifts);
    }
    w.U32(s.normalFree);
    w.U32(s.drawsToday);
    w.I64(wall(s.coolDownEndMs));
    w.U32(s.luxuryFree);
    w.U32(s.points);
    w.I32(s.award);
    w.U32(s.redeemed);
    w.U32(s.firstDraw);
    w.I64(wall(s.luxuryEndMs));
    w.U32(s.levelGifts);
    return w.bytes;
}

// Fills a local state and moves it to *out only after the record has read to its end, so a failure
// leaves the caller's state untouched. The other ledger readers below work the same way.
bool ReadRewards(const std::string& bytes, const std::function<int64_t(int64_t)>& session, RewardState* out) {
    Reader r(bytes);
    RewardState s;
    size_t n = 0;
    // The smallest entry is three 4-byte numbers and one 8-byte number, 20 bytes in all.
    if (!r.Count(&n, c_MaxList, 20)) return false;
    for (size_t i = 0; i < n; ++i) {
        int32_t type = 0;
        AchievementEntry e;
        if (!r.I32(&type) || !r.I32(&e.value) || !r.I32(&e.flag) || !r.U64(&e.gifts)) return false;
        s.achievements[type] = e;
    }
    // The result of the chain is dropped on purpose: the first read that fails stops it and leaves
    // the reader failed, which the Done call below reports. The chain has to keep the order of
    // WriteRewards.
    r.U32(&s.normalFree) && r.U32(&s.drawsToday) && r.I64(&s.coolDownEndMs) && r.U32(&s.luxuryFree) &&
        r.U32(&s.points) && r.I32(&s.award) && r.U32(&s.redeemed) && r.U32(&s.firstDraw) && r.I64(&s.luxuryEndMs) &&
        r.U32(&s.levelGifts);
    if (!r.Done()) return false;
    // Converted only after the record is accepted. Until this point the two fields hold wall time,
    // which must not be compared with the session clock.
    s.coolDownEndMs = session(s.coolDownEndMs);
    s.luxuryEndMs = session(s.luxuryEndMs);
    *out = std::move(s);
    return true;
}

// Tasks go out as pairs in their list order. Counters and awards each carry their own length, so
// the reader can take shorter lists than its caps allow.
std::string WriteActive(const ActiveState& s) {
    Writer w;
    w.Count(s.tasks.size());
    for (const auto& t : s.tasks) {
        w.U32(t.first);
        w.U32(t.second);
    }
    w.U32(s.chests);
    w.Count(s.counters.size());
    for (int32_t c : s.counters) w.I32(c);
    w.Count(s.awarded.size());
    for (int32_t a : s.awarded) w.I32(a);
    return w.bytes;
}

bool ReadActive(const std::string& bytes, ActiveState* out) {
    Reader r(bytes);
    ActiveState s;
    size_t n = 0;
    if (!r.Count(&n, ActiveState::c_MaxTasks, 8)) return false;
    for (size_t i = 0; i < n; ++i) {
        uint32_t type = 0, count = 0;
        if (!r.U32(&type) || !r.U32(&count)) return false;
        s.tasks.emplace_back(type, count);
    }
    // n is used again for each list in turn, so each count has to be read just before the list it
    // describes.
    if (!r.U32(&s.chests) || !r.Count(&n, ActiveState::c_DailyCounters, 4)) return false;
    s.counters.resize(n);
    for (int32_t& c : s.counters)
        if (!r.I32(&c)) return false;
    if (!r.Count(&n, ActiveState::c_MaxAwarded, 4)) return false;
    s.awarded.resize(n);
    for (int32_t& a : s.awarded)
        if (!r.I32(&a)) return false;
    if (!r.Done()) return false;
    *out = std::move(s);
    return true;
}

// The completion words are written whole as 32-bit values; their bits are not interpreted here.
// Extra buffs travel as plain text.
std::string WriteTower(const TowerState& s) {
    Writer w;
    w.U32(s.history);
    w.U32(s.today);
    w.U32(s.tFloor);
    w.Bool(s.reset);
    w.Count(s.complete.size());
    for (uint32_t word : s.complete) w.U32(word);
    w.Str(s.extraBuffs);
    w.Count(s.activityCounts.size());
    for (const auto& c : s.activityCounts) {
        w.U32(c.first);
        w.U32(c.second);
    }
    return w.bytes;
}

bool ReadTower(const std::string& bytes, TowerState* out) {
    Reader r(bytes);
    TowerState s;
    size_t n = 0;
    if (!r.U32(&s.history) || !r.U32(&s.today) || !r.U32(&s.tFloor) || !r.Bool(&s.reset) ||
        !r.Count(&n, TowerState::c_MaxWords, 4))
        return false;
    s.complete.resize(n);
    for (uint32_t& word : s.complete)
        if (!r.U32(&word)) return false;
    if (!r.Str(&s.extraBuffs, c_MaxText) || !r.Count(&n, TowerState::c_MaxCounted, 8)) return false;
    for (size_t i = 0; i < n; ++i) {
        uint32_t id = 0, count = 0;
        if (!r.U32(&id) || !r.U32(&count)) return false;
        // Should an id appear twice, the later count replaces the earlier one. The map then holds
        // fewer entries than the record's count, and the part is still accepted.
        s.activityCounts[id] = count;
    }
    if (!r.Done()) return false;
    *out = std::move(s);
    return true;
}

std::string WriteActivity(const ActivityState& s) {
    Writer w;
    w.Count(s.days.size());
    for (const auto& d : s.days) {
        w.U32(d.first);
        w.U32(d.second.entries);
        w.U32(d.second.bought);
    }
    return w.bytes;
}

bool ReadActivity(const std::string& bytes, ActivityState* out) {
    Reader r(bytes);
    ActivityState s;
    size_t n = 0;
    // An entry is three 4-byte numbers, so 12 bytes: the id, the entries and the number bought.
    if (!r.Count(&n, c_MaxList, 12)) return false;
    for (size_t i = 0; i < n; ++i) {
        uint32_t id = 0;
        ActivityDay day;
        if (!r.U32(&id) || !r.U32(&day.entries) || !r.U32(&day.bought)) return false;
        s.days[id] = day;
    }
    if (!r.Done()) return false;
    *out = std::move(s);
    return true;
}

std::string WriteTimed(const TimedState& s, const std::function<int64_t(int64_t)>& wall) {
    Writer w;
    w.I32(s.fixTimeFlags);
    w.U32(s.awardIndex);
    w.I64(wall(s.awardDueMs));
    // A length of time, not a point in time, so it is saved as it stands while the due time and
    // the online start around it are moved to wall time.
    w.I64(s.onlineSeconds);
    w.I64(wall(s.onlineStartMs));
    w.I32(s.cardDays);
    w.Bool(s.cardCollected);
    return w.bytes;
}

bool ReadTimed(const std::string& bytes, const std::function<int64_t(int64_t)>& session, TimedState* out) {
    Reader r(bytes);
    TimedState s;
    r.I32(&s.fixTimeFlags) && r.U32(&s.awardIndex) && r.I64(&s.awardDueMs) && r.I64(&s.onlineSeconds) &&
        r.I64(&s.onlineStartMs) && r.I32(&s.cardDays) && r.Bool(&s.cardCollected);
    // Done also covers a failure in the chain above, whose own result is not used. A negative
    // online total has no meaning as a length of time, so it refuses the part even though the
    // bytes read well.
    if (!r.Done() || s.onlineSeconds < 0) return false;
    s.awardDueMs = session(s.awardDueMs);
    s.onlineStartMs = session(s.onlineStartMs);
    *out = s;
    return true;
}

// The two variable lists sit among the fixed fields. The reader has to meet the day rewards before
// the flags and the redeemed codes last, since only their counts tell where each list ends.
std::string WriteLogin(const LoginRewardState& s) {
    Writer w;
    w.U32(s.rewardNum);
    w.Count(s.dayRewards.size());
    for (const auto& d : s.dayRewards) {
        w.U32(d.first);
        w.U32(d.second);
    }
    w.U32(s.accumulateDay);
    w.U32(s.flg);
    w.U32(s.numWeek);
    w.Bool(s.chosen);
    w.U32(s.chosenIndex);
    w.Bool(s.signedToday);
    w.Bool(s.signInOpened);
    w.U32(s.sevenDay);
    w.U32(s.sevenFlags);
    w.U32(s.loginDays);
    w.U64(s.totalLoginTaken);
    w.Count(s.redeemed.size());
    for (const std::string& code : s.redeemed) w.Str(code);
    return w.bytes;
}

bool ReadLogin(const std::string& bytes, LoginRewardState* out) {
    Reader r(bytes);
    LoginRewardState s;
    size_t n = 0;
    if (!r.U32(&s.rewardNum) || !r.Count(&n, LoginRewardState::c_MaxDayRewards, 8)) return false;
    s.dayRewards.resize(n);
    for (auto& d : s.dayRewards)
        if (!r.U32(&d.first) || !r.U32(&d.second)) return false;
    if (!r.U32(&s.accumulateDay) || !r.U32(&s.flg) || !r.U32(&s.numWeek) || !r.Bool(&s.chosen) ||
        !r.U32(&s.chosenIndex) || !r.Bool(&s.signedToday) || !r.Bool(&s.signInOpened) || !r.U32(&s.sevenDay) ||
        !r.U32(&s.sevenFlags) || !r.U32(&s.loginDays) || !r.U64(&s.totalLoginTaken) || !r.Count(&n, c_MaxList, 4))
        return false;
    // Codes vary in length, so the count was checked only against the 4 bytes of each length
    // prefix. Str checks the text itself, one code at a time. The codes go into a set, so a
    // repeated one is kept once.
    for (size_t i = 0; i < n; ++i) {
        std::string code;
        if (!r.Str(&code, c_MaxName)) return false;
        s.redeemed.insert(code);
    }
    if (!r.Done()) return false;
    *out = std::move(s);
    return true;
}

// Puts a saved entry into a ledger that does not hold the hero yet (an
// entry there is as new as the saved one, or newer); a full ledger or an
// unreadable part leaves it to the session's start. False when the part
// did not read.
template <class Ledger, class State>
bool PutSaved(Ledger* ledger, const std::string& name, const SavedParts& saved, const char* part,
              const std::function<bool(const std::string&, State*)>& read) {
    const auto found = saved.find(part);
    // These cases return true because nothing failed to read: a part that is absent, a hero
    // already in the ledger or a full ledger must not be listed as unread. The bytes are not even
    // parsed then.
    if (found == saved.end() || ledger->heroes.count(name) || ledger->heroes.size() >= Ledger::c_MaxHeroes) return true;
    State state;
    if (!read(found->second, &state)) return false;
    ledger->heroes.emplace(name, std::move(state));
    return true;
}

// The entry a session holds replaced by the saved one, read whole first.
// False when the part is not there or does not read.
template <class State>
bool ReplaceSaved(State* held, const SavedParts& saved, const char* part,
                  const std::function<bool(const std::string&, State*)>& read) {
    const auto found = saved.find(part);
    State state;
    // Stricter than PutSaved: a missing part, or a session that holds no entry, is a failure here.
    // The new state is assigned into the existing object, so pointers to that object stay valid.
    if (!held || found == saved.end() || !read(found->second, &state)) return false;
    *held = std::move(state);
    return true;
}

// The value of an attribute of the snapshot's element set to `value`; an
// element without the attribute gets it, since the client reads a missing
// one as 0.
void SetSnapshotValue(std::string* xml, const char* name, const std::string& value) {
    // The equals sign and opening quote are part of the key, so a name that merely starts with
    // this one does not match: Exp does not find Experience.
    const std::string key = std::string(name) + "=\"";
    // Only the first tag is searched. Attributes of elements nested below it may share a name and
    // must stay as they are.
    const size_t end = xml->find('>');
    if (end == std::string::npos) return;
    for (size_t at = xml->find(key); at != std::string::npos && at < end; at = xml->find(key, at + 1)) {
        const char before = at > 0 ? (*xml)[at - 1] : '<';
        // The key must follow white space, otherwise Exp would also match the tail of an attribute
        // such as MaxExp. A match inside a longer name is skipped and the search goes on from the
        // next character.
        if (before != ' ' && before != '\t' && before != '\n' && before != '\r') continue;
        const size_t from = at + key.size();
        const size_t to = xml->find('"', from);
        if (to == std::string::npos) return;
        // The value goes in without escaping, so callers may pass only text that needs none.
        // HeroNow passes decimal numbers.
        xml->replace(from, to - from, value);
        return;
    }
    // In a self-closing tag the new attribute has to go before the slash: <a/> becomes <a
    // Exp="5"/>, while <a> becomes <a Exp="5">.
    const size_t close = end > 0 && (*xml)[end - 1] == '/' ? end - 1 : end;
    xml->insert(close, " " + key + value + "\"");
}

}  // namespace devsessionsave_detail

int64_t DevSession::ToWallMs(int64_t ms) const {
    // Zero and below are not times on the clock and pass through unchanged both ways. Shifted, a
    // zero would come back from the store as a real moment.
    if (ms <= 0) return ms;
    if (!m_wallOffsetSet) {
        // Taken once a session, so that a timer saves the same time each time.
        m_wallOffsetMs = devsessionsave_detail::WallNowMs() - NowMs();
        // Example: with the wall clock at 1000000 and the session clock at 4000, the offset is
        // 996000, and a timer due at 10000 is saved as 1006000. Taking the offset anew for each
        // call would let the two clocks drift and change the saved bytes of a timer that had not
        // moved.
        m_wallOffsetSet = true;
    }
    return ms + m_wallOffsetMs;
}

int64_t DevSession::FromWallMs(int64_t ms) const {
    if (ms <= 0) return ms;
    // Any positive argument would do, as zero or less returns before the offset is set. Loading
    // can be the first use of the offset in a session, so it cannot be taken for granted here.
    ToWallMs(1);  // sets the offset
    // A timer saved as 1006000 and loaded where the offset is 1003000 comes back as 3000. With an
    // offset of 1010000 it would be -4000 and is returned as 1, because 0 or less would not count
    // as a time.
    const int64_t session = ms - m_wallOffsetMs;
    // A time before the session clock began is long past: due at once.
    return session > 0 ? session : 1;
}

// Rebuilds the whole set from the live session, one record for each part, and clears what the
// caller had in it. Without a hero the set stays empty. LoadParts and LoadLedgerParts read these
// records back, so each block here has a reader there with the same fields in the same order.
void DevSession::SaveParts(SavedParts* parts) const {
    namespace s = devsessionsave_detail;
    parts->clear();
    if (!m_hero) return;
    const auto wall = [this](int64_t ms) { return ToWallMs(ms); };
    {
        s::Writer w;
        w.U32(m_copper);
        w.U32(m_gold);
        w.U32(m_crystals);
        w.U32(m_stamina);
        w.U32(m_heroLevel);
        // Experience and vitality live in m_home but are saved with the core, not with the home.
        // The home reader copies them over from the session for that reason.
        w.U32(m_home.exp);
        w.U32(m_home.vitality);
        w.U32(m_totalGold);
        w.U32(m_vipLevel);
        w.U32(m_drug);
        w.U32(m_potential);
        w.U32(m_bagSlots);
        w.Count(m_grades.size());
        for (const auto& g : m_grades) {
            w.U32(g.first);
            w.U32(g.second);
        }
        (*parts)["core"] = w.bytes;
    }
    {
        s::Writer w;
        // The number of wallets is not written. The reader walks the wallets of a fresh WorldUnit
        // instead, so changing how many there are changes the format.
        for (const std::vector<WorldGoods>& wallet : m_heroUnit.wallets) {
            w.Count(wallet.size());
            for (const WorldGoods& g : wallet) {
                w.U32(g.itemId);
                w.U32(g.slot);
                w.U32(g.count);
                w.Str(g.xml);
            }
        }
        (*parts)["wallets"] = w.bytes;
    }
    {
        s::Writer w;
        w.Count(m_buddies.size());
        for (const WorldBuddy& b : m_buddies) {
            w.U32(b.record);
            w.U32(b.level);
            w.U32(b.exp);
        }
        (*parts)["buddies"] = w.bytes;
    }
    {
        s::Writer w;
        w.Count(m_pets.size());
        for (const WorldPet& p : m_pets) {
            // The order of this list is the format: the reader's list of pointers has to name the
            // same nine fields in the same sequence.
            for (uint32_t v :
                 {p.record, p.egg, p.exp, p.level, p.quality, p.star, p.strength, p.intelligence, p.physique})
                w.U32(v);
            w.Bool(p.carried);
            for (int32_t dan : p.dans) w.I32(dan);
        }
        (*parts)["pets"] = w.bytes;
    }
    {
        s::Writer w;
        w.Count(m_accepted.size());
        for (const auto& m : m_accepted) {
            w.U32(m.first);
            w.I32(m.second);
        }
        w.Count(m_completed.size());
        for (uint32_t id : m_completed) w.U32(id);
        (*parts)["missions"] = w.bytes;
    }
    {
        s::Writer w;
        w.Count(m_storeBought.size());
        for (const auto& b : m_storeBought) {
            w.U32(b.first);
            w.U32(b.second.first);
            w.U32(b.second.second);
        }
        w.Count(m_vipGifts.size());
        for (uint32_t level : m_vipGifts) w.U32(level);
        w.Count(m_treasure.size());
        for (const TreasureSlot& t : m_treasure) {
            w.U32(t.goods.itemId);
            w.U32(t.goods.count);
            w.U32(t.goods.moneyKind);
            w.U32(t.goods.money);
            w.Bool(t.bought);
        }
        w.U32(m_treasureDraws);
        w.Bool(m_treasureFilled);
        w.I64(ToWallMs(m_treasureDueMs));
        (*parts)["shop"] = w.bytes;
    }
    {
        s::Writer w;
        w.Count(m_takenTips.size());
        for (uint64_t id : m_takenTips) w.U64(id);
        w.Count(m_takenMails.size());
        for (int64_t id : m_takenMails) w.I64(id);
        (*parts)["mail"] = w.bytes;
    }
    {
        s::Writer w;
        w.U32(m_newbieCharge);
        w.U32(m_newbieGoods);
        w.Count(m_bowlWinners.size());
        for (const auto& winner : m_bowlWinners) {
            w.Str(winner.first);
            w.U32(winner.second);
        }
        (*parts)["newbie"] = w.bytes;
    }
    {
        s::Writer w;
        w.Str(m_skills.PageXml());
        (*parts)["skills"] = w.bytes;
    }
    {
        s::Writer w;
        // Only the page is saved. A pending result is not, and loading the part clears it.
        w.Str(m_culture.page.Xml());
        (*parts)["culture"] = w.bytes;
    }
    {
        s::Writer w;
        w.Str(m_famous.Xml());
        (*parts)["famous"] = w.bytes;
    }
    {
        const SessionGuild& g = m_guild;
        s::Writer w;
        w.Bool(g.member);
        w.Str(g.name);
        w.Str(g.announcement);
        w.U32(g.level);
        w.U32(g.exp);
        w.U32(g.savings);
        w.Bool(g.closed);
        w.Count(g.members.size());
        for (const GuildMember& m : g.members) {
            w.Str(m.name);
            for (uint32_t v : {m.level, m.profession, m.position, m.contribution, m.combat}) w.U32(v);
        }
        w.Count(g.applicants.size());
        for (const GuildApplicant& a : g.applicants) {
            w.Str(a.name);
            w.U32(a.level);
            w.U32(a.profession);
        }
        w.Count(g.skills.size());
        for (const GuildSkillSlot& k : g.skills) {
            w.U32(k.record);
            w.U32(k.progress);
        }
        w.U32(g.contribution);
        w.U32(g.spendable);
        w.U32(g.prayers);
        w.Bool(g.staminaTaken);
        w.Count(g.applications.size());
        for (const std::string& a : g.applications) w.Str(a);
        w.Bool(g.applicantPending);
        // The due time is written even when no applicant is pending, so the record has the same
        // shape either way.
        w.I64(ToWallMs(g.applicantDueMs));
        (*parts)["guild"] = w.bytes;
    }
    {
        const SessionHome& h = m_home;
        s::Writer w;
        // Shared by the hero's own fields and those of each farm, so both are stored alike. ripeIn
        // is copied as it stands, while ripeAtMs is a moment on the session clock and goes out as
        // wall time.
        const auto fields = [&w, this](const std::vector<HomeField>& list) {
            w.Count(list.size());
            for (const HomeField& f : list) {
                w.U32(f.field.kind);
                w.U32(f.field.quality);
                w.I32(f.field.state);
                w.U32(f.field.level);
                w.U32(f.field.ripeIn);
                w.I64(ToWallMs(f.ripeAtMs));
            }
        };
        w.Count(h.society.size());
        for (const WorldSocietyEntry& e : h.society) {
            w.Str(e.name);
            for (uint32_t v : {e.profession, e.flags, e.level, e.value, e.byte7, e.count, e.stealable}) w.U32(v);
        }
        fields(h.fields);
        w.I32(h.feedCount);
        w.U32(h.chickenState);
        w.U32(h.steals);
        w.Count(h.cleaned.size());
        for (const std::string& c : h.cleaned) w.Str(c);
        w.Count(h.stolen.size());
        for (const auto& st : h.stolen) {
            w.Str(st.first);
            w.U32(st.second);
        }
        w.Str(h.host);
        w.I64(ToWallMs(h.prayerEndMs));
        w.Str(h.guest);
        w.Count(h.farms.size());
        for (const HomeFarm& f : h.farms) {
            w.Str(f.owner);
            w.I32(f.petHouse);
            w.U32(f.throne);
            w.Str(f.guest);
            w.I64(ToWallMs(f.prayerEndMs));
            fields(f.fields);
        }
        w.Count(h.tips.size());
        for (uint64_t tip : h.tips) w.U64(tip);
        w.U64(h.lastTip);
        (*parts)["home"] = w.bytes;
    }
    // Ledger states are held by pointer, and one the session does not hold gets no part at all,
    // rather than an empty one.
    if (m_rewards) (*parts)["rewards"] = s::WriteRewards(*m_rewards, wall);
    if (m_active) (*parts)["active"] = s::WriteActive(*m_active);
    if (m_tower) (*parts)["tower"] = s::WriteTower(*m_tower);
    if (m_activities) (*parts)["activity"] = s::WriteActivity(*m_activities);
    if (m_timed) (*parts)["timed"] = s::WriteTimed(*m_timed, wall);
    if (m_login) (*parts)["login"] = s::WriteLogin(*m_login);
}

// Two ways in. With replace set, the entries the session already holds are overwritten; otherwise
// a saved entry is only added to a ledger that lacks the hero. Names of parts that fail are added
// to m_unreadParts, which is not cleared here.
void DevSession::LoadLedgerParts(const SavedParts& saved, bool replace) {
    namespace s = devsessionsave_detail;
    const auto session = [this](int64_t ms) { return FromWallMs(ms); };
    // Named as std::function because the templates deduce State from this parameter, and a bare
    // lambda or function name would not let them. The readers with timers also need the session
    // clock, so they are wrapped; the rest are used directly.
    const std::function<bool(const std::string&, RewardState*)> rewards =
        [&session](const std::string& b, RewardState* o) { return s::ReadRewards(b, session, o); };
    const std::function<bool(const std::string&, ActiveState*)> active = s::ReadActive;
    const std::function<bool(const std::string&, TowerState*)> tower = s::ReadTower;
    const std::function<bool(const std::string&, ActivityState*)> activity = s::ReadActivity;
    const std::function<bool(const std::string&, TimedState*)> timed = [&session](const std::string& b, TimedState* o) {
        return s::ReadTimed(b, session, o);
    };
    const std::function<bool(const std::string&, LoginRewardState*)> login = s::ReadLogin;
    // Only one of the two pointers is used in a call: held under replace, ledger otherwise.
    const auto put = [&](auto* ledger, auto* held, const char* part, const auto& read) {
        if (!(replace ? s::ReplaceSaved(held, saved, part, read)
                      : s::PutSaved(ledger, m_heroName, saved, part, read)))
            m_unreadParts.push_back(part);
    };
    put(m_rewardLedger, m_rewards, "rewards", rewards);
    put(m_activeLedger, m_active, "active", active);
    put(m_towerLedger, m_tower, "tower", tower);
    put(m_activityLedger, m_activities, "activity", activity);
    put(m_timedLedger, m_timed, "timed", timed);
    put(m_loginLedger, m_login, "login", login);
}

// Puts a running session back to a saved state and reports whether all of it took. It demands more
// than a normal load, where a missing part is simply passed over.
bool DevSession::RestoreSaved(const SavedParts& saved) {
    SavedParts now;
    SaveParts(&now);
    // Saves the present state just to learn which parts this session has. The test comes before
    // any loading, so a save that lacks one of them leaves the hero's state as it was.
    for (const auto& part : now)
        if (!saved.count(part.first)) return false;
    // The loaders only append, so names left from an earlier load would make this one look failed.
    // Past this line a false return no longer means the session is unchanged: parts that did read
    // are already in place.
    m_unreadParts.clear();
    LoadParts(saved);
    LoadLedgerParts(saved, true);
    if (!m_unreadParts.empty()) return false;
    // The client still holds the sum it was told before.
    m_combatValue = HeroCombat();
    // The arena is given the new sum as well, so that both work from the same figure after a
    // restore.
    m_arena.SetCombat(m_combatValue);
    return true;
}

// Reads the parts in a fixed order that matters: core comes first because the skills need the
// hero's level and the home takes over experience and vitality. A missing part is skipped and
// leaves its values alone; a part that fails is listed in m_unreadParts while the others still
// load.
void DevSession::LoadParts(const SavedParts& saved) {
    namespace s = devsessionsave_detail;
    // Each part is read whole into copies and only then put in place.
    const auto part = [&](const char* name, const std::function<bool(s::Reader&)>& read) {
        const auto found = saved.find(name);
        if (found == saved.end()) return;
        s::Reader r(found->second);
        // Each lambda calls Done itself before it assigns anything. This second call comes too
        // late to stop an assignment, so a new part must not rely on it alone.
        if (!read(r) || !r.Done()) m_unreadParts.push_back(name);
    };
    part("core", [&](s::Reader& r) {
        // One place for each fixed number in the order SaveParts writes them, from copper at 0 to
        // bag slots at 11. A thirteenth field needs the array, the writer and the assignments
        // below changed together.
        uint32_t v[12] = {};
        for (uint32_t& x : v)
            if (!r.U32(&x)) return false;
        size_t n = 0;
        if (!r.Count(&n, s::c_MaxList, 8)) return false;
        std::map<uint32_t, uint32_t> grades;
        for (size_t i = 0; i < n; ++i) {
            uint32_t level = 0, grade = 0;
            if (!r.U32(&level) || !r.U32(&grade)) return false;
            grades[level] = grade;
        }
        // The bag may have as many slots as there are slot numbers, hence c_MaxSlot + 1. Leftover
        // bytes are refused here as well, before the first member changes.
        if (!r.Done() || v[11] > DevWorldLimits::c_MaxSlot + 1) return false;
        m_copper = v[0];
        m_gold = v[1];
        m_crystals = v[2];
        m_stamina = v[3];
        m_heroLevel = v[4];
        m_home.exp = v[5];
        m_home.vitality = v[6];
        m_totalGold = v[7];
        m_vipLevel = v[8];
        m_drug = v[9];
        m_potential = v[10];
        m_bagSlots = v[11];
        m_grades = std::move(grades);
        return true;
    });
    part("wallets", [&](s::Reader& r) {
        WorldUnit unit;
        unit.unit = 0;
        for (std::vector<WorldGoods>& wallet : unit.wallets) {
            size_t n = 0;
            // An entry takes at least 16 bytes: item, slot and count at 4 each, and the length of
            // a possibly empty XML text.
            if (!r.Count(&n, s::c_MaxGoods, 16)) return false;
            wallet.resize(n);
            for (WorldGoods& g : wallet)
                if (!r.U32(&g.itemId) || !r.U32(&g.slot, DevWorldLimits::c_MaxSlot) || !r.U32(&g.count) ||
                    !r.Str(&g.xml, s::c_MaxText))
                    return false;
        }
        if (!r.Done()) return false;
        m_heroUnit = std::move(unit);
        return true;
    });
    part("buddies", [&](s::Reader& r) {
        size_t n = 0;
        if (!r.Count(&n, DevWorldLimits::c_MaxBuddies, 12)) return false;
        std::vector<WorldBuddy> buddies(n);
        for (WorldBuddy& b : buddies)
            if (!r.U32(&b.record) || !r.U32(&b.level) || !r.U32(&b.exp)) return false;
        if (!r.Done()) return false;
        m_buddies = std::move(buddies);
        return true;
    });
    part("pets", [&](s::Reader& r) {
        size_t n = 0;
        // 53 bytes is the full size of a pet: nine numbers make 36, the carried flag 1, and the
        // dans the remaining 16. Changing the length of dans changes this figure.
        if (!r.Count(&n, s::c_MaxList, 53)) return false;
        std::vector<WorldPet> pets(n);
        for (WorldPet& p : pets) {
            for (uint32_t* v :
                 {&p.record, &p.egg, &p.exp, &p.level, &p.quality, &p.star, &p.strength, &p.intelligence, &p.physique})
                if (!r.U32(v)) return false;
            if (!r.Bool(&p.carried)) return false;
            for (int32_t& dan : p.dans)
                if (!r.I32(&dan)) return false;
        }
        if (!r.Done()) return false;
        m_pets = std::move(pets);
        // The offers belonged to the pets just replaced and are not part of the save, so they go
        // too.
        m_petOffers.clear();
        return true;
    });
    part("missions", [&](s::Reader& r) {
        size_t n = 0;
        if (!r.Count(&n, s::c_MaxList, 8)) return false;
        std::map<uint32_t, int32_t> accepted;
        for (size_t i = 0; i < n; ++i) {
            uint32_t id = 0;
            int32_t progress = 0;
            // Mission ids are held to the world's highest id, while progress may be any signed
            // number.
            if (!r.U32(&id, DevWorldLimits::c_MaxMissionId) || !r.I32(&progress)) return false;
            accepted[id] = progress;
        }
        if (!r.Count(&n, s::c_MaxList, 4)) return false;
        std::set<uint32_t> completed;
        for (size_t i = 0; i < n; ++i) {
            uint32_t id = 0;
            if (!r.U32(&id, DevWorldLimits::c_MaxMissionId)) return false;
            completed.insert(id);
        }
        if (!r.Done()) return false;
        m_accepted = std::move(accepted);
        m_completed = std::move(completed);
        return true;
    });
    part("shop", [&](s::Reader& r) {
        size_t n = 0;
        if (!r.Count(&n, s::c_MaxList, 12)) return false;
        std::map<uint32_t, std::pair<uint32_t, uint32_t>> bought;
        for (size_t i = 0; i < n; ++i) {
            uint32_t id = 0, today = 0, total = 0;
            if (!r.U32(&id) || !r.U32(&today) || !r.U32(&total)) return false;
            bought[id] = std::make_pair(today, total);
        }
        if (!r.Count(&n, s::c_MaxList, 4)) return false;
        std::set<uint32_t> gifts;
        for (size_t i = 0; i < n; ++i) {
            uint32_t level = 0;
            if (!r.U32(&level)) return false;
            gifts.insert(level);
        }
        // 17 bytes to a slot: four numbers and the bought flag. The money kind is further limited
        // to 0 or 1 below.
        if (!r.Count(&n, s::c_MaxGoods, 17)) return false;
        std::vector<TreasureSlot> treasure(n);
        for (TreasureSlot& t : treasure)
            if (!r.U32(&t.goods.itemId) || !r.U32(&t.goods.count) || !r.U32(&t.goods.moneyKind, 1) ||
                !r.U32(&t.goods.money) || !r.Bool(&t.bought))
                return false;
        uint32_t draws = 0;
        bool filled = false;
        int64_t due = 0;
        if (!r.U32(&draws) || !r.Bool(&filled) || !r.I64(&due) || !r.Done()) return false;
        m_storeBought = std::move(bought);
        m_vipGifts = std::move(gifts);
        m_treasure = std::move(treasure);
        m_treasureDraws = draws;
        m_treasureFilled = filled;
        // The due time is converted only once the entire part has been accepted, like the
        // assignments around it.
        m_treasureDueMs = FromWallMs(due);
        return true;
    });
    part("mail", [&](s::Reader& r) {
        size_t n = 0;
        if (!r.Count(&n, s::c_MaxList, 8)) return false;
        std::set<uint64_t> tips;
        for (size_t i = 0; i < n; ++i) {
            uint64_t id = 0;
            if (!r.U64(&id)) return false;
            tips.insert(id);
        }
        if (!r.Count(&n, s::c_MaxList, 8)) return false;
        std::set<int64_t> mails;
        for (size_t i = 0; i < n; ++i) {
            int64_t id = 0;
            if (!r.I64(&id)) return false;
            mails.insert(id);
        }
        if (!r.Done()) return false;
        m_takenTips = std::move(tips);
        m_takenMails = std::move(mails);
        return true;
    });
    part("newbie", [&](s::Reader& r) {
        uint32_t charge = 0, goods = 0;
        size_t n = 0;
        // The charge may not exceed the number of tries the session allows. A winner takes at
        // least 8 bytes, an empty name's length and one number.
        if (!r.U32(&charge, c_NewbieTries) || !r.U32(&goods) || !r.Count(&n, c_MaxBowlWinners, 8)) return false;
        std::vector<std::pair<std::string, uint32_t>> winners(n);
        for (auto& w : winners)
            if (!r.Str(&w.first, s::c_MaxName) || !r.U32(&w.second)) return false;
        if (!r.Done()) return false;
        m_newbieCharge = charge;
        m_newbieGoods = goods;
        m_bowlWinners = std::move(winners);
        return true;
    });
    part("skills", [&](s::Reader& r) {
        std::string page;
        if (!r.Str(&page, s::c_MaxPage) || !r.Done()) return false;
        // The book reads the page as the client does: what names no record is dropped.
        m_skills.Load(m_world, page, m_profession, m_heroLevel);
        return true;
    });
    part("culture", [&](s::Reader& r) {
        std::string page;
        CulturePage read;
        // The text has to parse as a page too. It is parsed into a local copy, so a page that does
        // not read leaves the present one and its pending result alone.
        if (!r.Str(&page, s::c_MaxPage) || !r.Done() || !read.Read(page)) return false;
        m_culture.page = read;
        m_culture.pending.clear();
        return true;
    });
    part("famous", [&](s::Reader& r) {
        std::string page;
        FamousPage read;
        if (!r.Str(&page, s::c_MaxPage) || !r.Done() || !read.Read(page)) return false;
        m_famous = std::move(read);
        // Called after the new page is in place, so that the visits are scheduled with that page
        // and not the one it replaced.
        ScheduleVisits();
        return true;
    });
    part("guild", [&](s::Reader& r) {
        SessionGuild g;
        size_t n = 0;
        // The 24 in the count is a member's smallest size: 4 for the length of the name and five
        // numbers. In the same way an applicant takes 12 and a skill 8.
        if (!r.Bool(&g.member) || !r.Str(&g.name, s::c_MaxName) || !r.Str(&g.announcement, s::c_MaxText) ||
            !r.U32(&g.level) || !r.U32(&g.exp) || !r.U32(&g.savings) || !r.Bool(&g.closed) ||
            !r.Count(&n, s::c_MaxList, 24))
            return false;
        g.members.resize(n);
        for (GuildMember& m : g.members)
            if (!r.Str(&m.name, s::c_MaxName) || !r.U32(&m.level) || !r.U32(&m.profession) || !r.U32(&m.position) ||
                !r.U32(&m.contribution) || !r.U32(&m.combat))
                return false;
        if (!r.Count(&n, s::c_MaxList, 12)) return false;
        g.applicants.resize(n);
        for (GuildApplicant& a : g.applicants)
            if (!r.Str(&a.name, s::c_MaxName) || !r.U32(&a.level) || !r.U32(&a.profession)) return false;
        if (!r.Count(&n, WorldGuild::c_MaxSkills, 8)) return false;
        g.skills.resize(n);
        for (GuildSkillSlot& k : g.skills)
            if (!r.U32(&k.record) || !r.U32(&k.progress)) return false;
        if (!r.U32(&g.contribution) || !r.U32(&g.spendable) || !r.U32(&g.prayers) || !r.Bool(&g.staminaTaken) ||
            !r.Count(&n, s::c_MaxList, 4))
            return false;
        g.applications.resize(n);
        for (std::string& a : g.applications)
            if (!r.Str(&a, s::c_MaxName)) return false;
        int64_t due = 0;
        if (!r.Bool(&g.applicantPending) || !r.I64(&due) || !r.Done()) return false;
        g.applicantDueMs = FromWallMs(due);
        m_guild = std::move(g);
        return true;
    });
    part("home", [&](s::Reader& r) {
        SessionHome h;
        // Reads what the lambda of the same name in SaveParts wrote. A field is 28 bytes, five
        // numbers and an 8-byte time. On failure the list may be half filled, which does no harm
        // since it belongs to the local h.
        const auto fields = [&r, this](std::vector<HomeField>* list) {
            size_t n = 0;
            if (!r.Count(&n, WorldHome::c_MaxFields, 28)) return false;
            list->resize(n);
            for (HomeField& f : *list) {
                int64_t ripe = 0;
                if (!r.U32(&f.field.kind) || !r.U32(&f.field.quality) || !r.I32(&f.field.state) ||
                    !r.U32(&f.field.level) || !r.U32(&f.field.ripeIn) || !r.I64(&ripe))
                    return false;
                f.ripeAtMs = FromWallMs(ripe);
            }
            return true;
        };
        size_t n = 0;
        // 32 bytes at least: the length of the name and the seven numbers read in the loop.
        if (!r.Count(&n, WorldHome::c_MaxSociety, 32)) return false;
        h.society.resize(n);
        for (WorldSocietyEntry& e : h.society) {
            if (!r.Str(&e.name, s::c_MaxName)) return false;
            for (uint32_t* v : {&e.profession, &e.flags, &e.level, &e.value, &e.byte7, &e.count, &e.stealable})
                if (!r.U32(v)) return false;
        }
        if (!fields(&h.fields) || !r.I32(&h.feedCount) || !r.U32(&h.chickenState) || !r.U32(&h.steals) ||
            !r.Count(&n, s::c_MaxList, 4))
            return false;
        h.cleaned.resize(n);
        for (std::string& c : h.cleaned)
            if (!r.Str(&c, s::c_MaxName)) return false;
        if (!r.Count(&n, s::c_MaxList, 8)) return false;
        for (size_t i = 0; i < n; ++i) {
            std::string name;
            uint32_t count = 0;
            if (!r.Str(&name, s::c_MaxName) || !r.U32(&count)) return false;
            h.stolen[name] = count;
        }
        int64_t prayerEnd = 0;
        if (!r.Str(&h.host, s::c_MaxName) || !r.I64(&prayerEnd) || !r.Str(&h.guest, s::c_MaxName) ||
            !r.Count(&n, WorldHome::c_MaxFarms, 24))
            return false;
        h.prayerEndMs = FromWallMs(prayerEnd);
        h.farms.resize(n);
        for (HomeFarm& f : h.farms) {
            int64_t end = 0;
            if (!r.Str(&f.owner, s::c_MaxName) || !r.I32(&f.petHouse) || !r.U32(&f.throne) ||
                !r.Str(&f.guest, s::c_MaxName) || !r.I64(&end) || !fields(&f.fields))
                return false;
            f.prayerEndMs = FromWallMs(end);
        }
        if (!r.Count(&n, s::c_MaxList, 8)) return false;
        for (size_t i = 0; i < n; ++i) {
            uint64_t tip = 0;
            if (!r.U64(&tip)) return false;
            h.tips.insert(tip);
        }
        if (!r.U64(&h.lastTip) || !r.Done()) return false;
        // Experience and vitality are the core's.
        h.exp = m_home.exp;
        // h started out fresh and the whole of m_home is about to be replaced by it. Without these
        // two copies the values the core part has just set, or the session's own if there was no
        // core, would be lost.
        h.vitality = m_home.vitality;
        m_home = std::move(h);
        return true;
    });
}

// Builds the hero as the world would hand it out now: a copy of base with the session's numbers in
// its fields, and the same changes carried into the XML snapshot where the two differ. Neither the
// session nor base is altered.
WorldHero DevSession::HeroNow(const WorldHero& base) const {
    namespace s = devsessionsave_detail;
    WorldHero hero = base;
    hero.currency0 = m_copper;
    hero.currency1 = m_gold;
    hero.currency2 = m_crystals;
    hero.level = m_heroLevel;
    hero.stamina = m_stamina;
    hero.totalGold = m_totalGold;
    hero.drug = m_drug;
    hero.bagSlots = m_bagSlots;
    hero.buddies = m_buddies;
    // Only what changed is written over, so an unchanged hero loads as the
    // world has it, byte for byte.
    const struct {
        const char* name;
        uint64_t was;
        uint64_t now;
    } values[] = {
        {"Stamina", base.stamina, m_stamina},
        {"Exp", Start().home.heroExp, m_home.exp},
        {"Vitality", Start().home.heroVitality, m_home.vitality},
        {"TotalGold", base.totalGold, m_totalGold},
        {"Drug", base.drug, m_drug},
        {"Proficiency", Start().culture.potential, m_potential},
        // A session's newbie activity starts with no try made and nothing bought.
        {"NewbieCharge", 0, m_newbieCharge},
    };
    // The starting figure comes from base where the hero record has one, and otherwise from what
    // the session started with. Both sides are widened to 64 bits, so the comparison is between
    // plain unsigned numbers.
    for (const auto& v : values)
        if (v.was != v.now) s::SetSnapshotValue(&hero.snapshot, v.name, std::to_string(v.now));
    // The client keeps the goods bits signed.
    if (m_newbieGoods != 0)
        s::SetSnapshotValue(&hero.snapshot, "NewbieGoods",
                            std::to_string(static_cast<int32_t>(m_newbieGoods)));
    // The attribute holds only the slots beyond 20, so a bag of 26 is written as 6. The test for
    // at least 20 keeps the subtraction from going below zero.
    if (m_bagSlots != base.bagSlots && m_bagSlots >= 20)
        s::SetSnapshotValue(&hero.snapshot, "backpackAdd", std::to_string(m_bagSlots - 20));
    // The hero's sum, so that the client starts from the value it would sum.
    if (m_combatTold && m_combatValue != base.combat) {
        // The field and the snapshot are changed together so that they agree. Both stay as base
        // has them until the session has told a sum, or while that sum equals the one in base.
        hero.combat = m_combatValue;
        s::SetSnapshotValue(&hero.snapshot, "Combat", std::to_string(m_combatValue));
    }
    return hero;
}

}  // namespace devserver
