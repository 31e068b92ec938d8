/*
 * Loads the devserver's world from a folder of XML files and the tables under its "../db", and
 * builds the packet frames that carry it to the client. LoadDevWorld is the way in: it parses file
 * after file into a local DevWorld, the loaders of devworld_detail refuse a value out of range
 * with *error, and the world is handed over when all of it has passed. The order of the files
 * matters, because gates and goals name the town's NPCs and awards and goods name records of the
 * item table. The frame functions below fill a packet from the loaded records and give an empty
 * frame when it cannot be written, which CheckFramesFit uses to find data that is too large before
 * a client asks for it.
 */
#include "devserver/DevWorld.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "base/VBase64Coder.h"
#include "base/VMemFile.h"
#include "base/XmlParse.h"
#include "devserver/DevFiles.h"
#include "devserver/DevWorldDetail.h"
#include "net/NetPacket.h"
#include "net/packets/ChatPackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ScenePackets.h"

namespace devserver {

namespace devworld_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
typedef DevWorldLimits Limits;

// Copies by length and not up to the first zero byte, so a zero inside the text does not cut it
// short.
std::string Text(const XString& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.GetLength()));
}

XString XStr(const std::string& s) {
    return XString(s.data(), static_cast<long>(s.size()));
}

bool NameIs(const XmlNode& node, const char* name) {
    return node.m_NameText.name == name;
}

// The text of the first child with that name. An element without text and a missing element both
// give an empty string, so callers cannot tell them apart.
std::string GlobalList(const XmlNode& doc, const char* name) {
    for (const auto& child : doc.m_Nodes)
        if (child && NameIs(*child, name)) return Text(child->m_NameText.value);
    return std::string();
}

std::string CannotRead(const std::string& path) {
    // The size is written out in words here while the bound itself is Limits::c_MaxFileBytes, so a
    // change of that limit has to be made in this text as well.
    return "cannot read " + path + " (not readable, or larger than 256 KiB)";
}

// Walks the tables' folder and opens each regular file once before anything is loaded. Some
// readers, CsvRows among them, treat an unreadable file like an absent one, so without this walk a
// table with wrong permissions would leave its part of the world empty without a word.
bool CheckTablesReadable(const std::string& dir, std::string* error) {
    struct stat st;
    // A world without tables is allowed, so a folder that does not exist passes. Other failures of
    // stat go on to the directory iterator, which reports them through ec.
    if (stat(dir.c_str(), &st) != 0 && errno == ENOENT) return true;
    std::vector<std::pair<std::string, int>> folders = {{dir, 0}};
    size_t seen = 0;
    while (!folders.empty()) {
        // Name and depth are copied out because pop_back destroys the entry they come from.
        const std::string folder = folders.back().first;
        const int depth = folders.back().second;
        folders.pop_back();
        std::error_code ec;
        std::filesystem::directory_iterator entries(folder, ec);
        if (ec) {
            *error = "cannot read the tables' folder " + folder + ": " + ec.message();
            return false;
        }
        for (const auto& entry : entries) {
            const std::string path = entry.path().string();
            // seen runs over the whole walk, and subfolders count like files. It is raised before
            // the test, so exactly c_MaxTableFiles entries still pass.
            if (++seen > Limits::c_MaxTableFiles) {
                *error = dir + ": more than " + std::to_string(Limits::c_MaxTableFiles) + " files";
                return false;
            }
            // Links followed, as the readers do.
            const bool found = stat(path.c_str(), &st) == 0;
            // Only regular files are opened, so a pipe or a device in the folder is left alone.
            // O_NONBLOCK keeps the open from waiting should the path have turned into a pipe since
            // the stat.
            const int fd =
                found && S_ISREG(st.st_mode) ? open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
            if (fd >= 0) close(fd);
            // errno still belongs to the stat or open that failed: close runs only after an open
            // that worked, and in that case there is nothing to report.
            if (!found || (S_ISREG(st.st_mode) && fd < 0)) {
                *error = "cannot read " + path + ": " + std::strerror(errno);
                return false;
            }
            // Folders at the depth limit are not entered, so what lies in them is not checked. The
            // limit also ends the walk when a link leads back to a folder above it, since links
            // are followed.
            if (S_ISDIR(st.st_mode) && depth < Limits::c_MaxTableDepth) folders.emplace_back(path, depth + 1);
        }
    }
    return true;
}

// False when the file is there but cannot be read whole within the bound.
bool ReadWorldFile(const std::string& path, bool* present, std::string* text) {
    // A missing file is a success with *present false. A file that is too large or unreadable is a
    // failure with *present true, so callers have to look at the result first and at *present
    // second.
    const BoundedRead read = ReadBoundedFile(path, static_cast<size_t>(Limits::c_MaxFileBytes), text);
    *present = read != kReadMissing;
    return read == kReadOk || read == kReadMissing;
}

// Takes decimal digits alone: an empty text, a sign, a space or a value above maxValue is refused.
// *out is written on success only, which lets callers keep a default in it.
bool ParseU64(const char* text, uint64_t maxValue, uint64_t* out) {
    if (!text || !*text) return false;
    uint64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        // Tests for the limit before multiplying, so v cannot overflow even with maxValue at
        // UINT64_MAX. With maxValue 255 and v 25, the digit 5 passes since (255 - 5) / 10 is 25,
        // and the digit 6 fails since (255 - 6) / 10 is 24. The first comparison has to come
        // first: for a maxValue below the digit the subtraction would wrap.
        if (digit > maxValue || v > (maxValue - digit) / 10) return false;
        v = v * 10 + digit;
    }
    *out = v;
    return true;
}

// Any one character of separators ends a piece. "a;;b" gives "a" and "b", or "a", "" and "b" with
// keepEmpty. The loop also runs once with at equal to the size, so with keepEmpty an empty text
// gives one empty piece and a trailing separator gives an empty last one.
std::vector<std::string> Split(const std::string& text, const char* separators, bool keepEmpty) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find_first_of(separators, at), text.size());
        if (keepEmpty || end > at) parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// Splits on line breaks and commas alone; quotes have no meaning, so a cell cannot contain a
// comma. A blank line becomes a row with one empty cell, which keeps row numbers in step with the
// file's lines. A file that is absent or unreadable gives no rows, and lines past maxRows are
// dropped silently.
std::vector<std::vector<std::string>> CsvRows(const std::string& path, size_t maxRows) {
    std::vector<std::vector<std::string>> rows;
    std::string text;
    bool present = false;
    if (!ReadWorldFile(path, &present, &text) || !present) return rows;
    size_t at = 0;
    while (at < text.size() && rows.size() < maxRows) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        at = end + 1;
        std::vector<std::string> cells;
        size_t from = 0;
        // Pushes the cells that end in a comma; the rest of the line is the last cell and is added
        // after the loop. "a,,b" thus gives three cells with the middle one empty.
        for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
            cells.push_back(line.substr(from, comma - from));
        cells.push_back(line.substr(from));
        rows.push_back(std::move(cells));
    }
    return rows;
}

// An empty cell is 0, but a column the row does not have is an error. maxValue has to fit 32 bits,
// as the result is narrowed to that.
bool CsvCell(const std::vector<std::string>& row, size_t column, uint64_t maxValue, uint32_t* out) {
    uint64_t v = 0;
    if (column >= row.size()) return false;
    if (row[column].empty()) {
        *out = 0;
        return true;
    }
    if (!ParseU64(row[column].c_str(), maxValue, &v)) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool ParseI64(const char* text, int64_t minValue, int64_t maxValue, int64_t* out) {
    if (!text) return false;
    // The range must contain 0, because either sign is read as a magnitude from 0 up to one limit.
    // A range such as 5 to 10 could not be checked this way and is refused whatever the text.
    if (minValue > 0 || maxValue < 0) return false;
    const bool negative = *text == '-';
    uint64_t magnitude = 0;
    // The largest magnitude allowed on the side of the sign. Adding 1 before negating and again
    // afterwards avoids negating INT64_MIN, which would overflow: INT32_MIN gives 2147483647 + 1 =
    // 2147483648. For a minValue of 0 the unsigned sum wraps to 0, so "-0" is the one negative
    // text that passes.
    const uint64_t limit = negative ? static_cast<uint64_t>(-(minValue + 1)) + 1 : static_cast<uint64_t>(maxValue);
    if (!ParseU64(negative ? text + 1 : text, limit, &magnitude)) return false;
    *out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// Attribute readers: false when the value is present and out of range, or
// missing while required. A missing optional value leaves *out as it is.
bool UIntAttr(const XmlNode& node, const char* name, uint64_t maxValue, bool required, uint64_t* out) {
    const XString* v = node.FindAttrib(name);
    if (!v) return !required;
    // ParseU64 stops at the first zero byte, so the lengths are compared to refuse a value that
    // goes on after one.
    return ParseU64(v->c_str(), maxValue, out) && static_cast<size_t>(v->GetLength()) == std::strlen(v->c_str());
}

bool IntAttr(const XmlNode& node, const char* name, int64_t minValue, int64_t maxValue, bool required,
             int64_t* out) {
    const XString* v = node.FindAttrib(name);
    if (!v) return !required;
    return ParseI64(v->c_str(), minValue, maxValue, out) &&
           static_cast<size_t>(v->GetLength()) == std::strlen(v->c_str());
}

// Required texts must not be empty.
bool TextAttr(const XmlNode& node, const char* name, size_t maxLength, bool required, std::string* out) {
    const XString* v = node.FindAttrib(name);
    if (!v) return !required;
    if (required && v->GetLength() == 0) return false;
    if (static_cast<size_t>(v->GetLength()) > maxLength) return false;
    *out = Text(*v);
    return true;
}

// The 64-bit copy starts with the field's present value, so a missing optional attribute writes
// the default back unchanged. The range given has to fit T, since the result is cast to it without
// a further check.
template <class T>
bool IntField(const XmlNode& node, const char* name, int64_t minValue, int64_t maxValue, bool required, T* out) {
    int64_t v = static_cast<int64_t>(*out);
    if (!IntAttr(node, name, minValue, maxValue, required, &v)) return false;
    *out = static_cast<T>(v);
    return true;
}

// Comments are nodes of their own here, named "!--", and have to be passed over or a comment in
// front of a page would be taken for the page. Null when there is no element.
const XmlNode* FirstElement(const XmlNode& node) {
    for (const auto& child : node.m_Nodes)
        if (child && !NameIs(*child, "!--")) return child.get();
    return nullptr;
}

// The first child element written out as XML text; empty when there is none.
bool ElementText(const XmlNode& wrapper, std::string* out) {
    out->clear();
    const XmlNode* element = FirstElement(wrapper);
    if (!element) return true;
    VMemFile file;
    // An empty file that grows: a file opened with a size holds that many
    // bytes already, which would follow the text.
    if (!file.Open(nullptr, 0) || !element->Write(file, 0)) return false;
    const char* p = reinterpret_cast<const char*>(file.GetMemory());
    // Line breaks after the element are cut off, so the text ends with the element itself.
    size_t n = static_cast<size_t>(file.GetLength());
    while (n > 0 && (p[n - 1] == '\r' || p[n - 1] == '\n')) --n;
    out->assign(p, n);
    return true;
}

// An empty frame stands for a packet that could not be written. Callers that care, CheckFramesFit
// above all, test for empty().
DevFrame FrameOf(Tessarine::NetPacket& packet) {
    Tessarine::NetWriteStream out;
    if (!packet.WriteFrame(out)) return DevFrame();
    return DevFrame(out.buffer.begin(), out.buffer.end());
}

// Parses the file into doc. *present false: the file is missing.
bool ParseWorldFile(const std::string& path, const char* root, kdx_singlebyte::XmlParse* doc, bool* present,
                    std::string* error) {
    std::string text;
    if (!ReadWorldFile(path, present, &text)) {
        *error = CannotRead(path);
        return false;
    }
    // A missing file is not an error, and doc is left unparsed. The caller has to look at *present
    // before it reads anything from doc.
    if (!*present) return true;
    // The root's name is checked as well, so that a well-formed file of another kind in this place
    // is refused instead of reading as one without content.
    if (!doc->Parse(text.data(), static_cast<unsigned long>(text.size())) || !NameIs(*doc, root)) {
        *error = path + ": not a <" + root + "> document";
        return false;
    }
    return true;
}

// A missing count leaves g->count as the caller set it, and both callers here set it to 1 first.
// The first child element is kept as XML text for the item, and an item without one has an empty
// text.
bool LoadGoods(const XmlNode& node, WorldGoods* g) {
    return UIntField(node, "item", 0xFFFFFFFFull, true, &g->itemId) && g->itemId != 0 &&
           UIntField(node, "slot", Limits::c_MaxSlot, true, &g->slot) &&
           UIntField(node, "count", 0xFFFFFFFFull, false, &g->count) && ElementText(node, &g->xml);
}

// One <wallet unit= number=> of hero.xml into its unit.
bool LoadWallet(const XmlNode& node, std::vector<WorldUnit>* units, std::string* why) {
    // unit is optional and stays 0 when it is not given, so wallets without one go to unit 0.
    unsigned unit = 0, number = 0;
    if (!UIntField(node, "unit", 254, false, &unit) ||
        !UIntField(node, "number", WorldUnit::c_WalletCount - 1, true, &number)) {
        *why = "a wallet needs a number 0..5 and a unit 0..254";
        return false;
    }
    // Wallets of one unit may stand apart in the file; they are gathered in the entry with that
    // unit number, which is added when it is first named.
    auto it = std::find_if(units->begin(), units->end(), [unit](const WorldUnit& u) { return u.unit == unit; });
    if (it == units->end()) {
        if (units->size() >= Limits::c_MaxUnits) {
            *why = "more than 32 units";
            return false;
        }
        units->push_back(WorldUnit());
        units->back().unit = unit;
        // The iterator has to be taken anew, since push_back may have moved the vector's elements.
        it = units->end() - 1;
    }
    // Goods already in the list show that this wallet was read before. An empty wallet leaves no
    // such trace, so giving it again is accepted.
    std::vector<WorldGoods>& goods = it->wallets[number];
    if (!goods.empty()) {
        *why = "wallet " + std::to_string(number) + " of unit " + std::to_string(unit) + " given twice";
        return false;
    }
    // Two goods in one slot could not both be shown, so slots are distinct within a wallet. Other
    // wallets have their own numbering.
    std::set<uint32_t> slots;
    for (const auto& child : node.m_Nodes) {
        if (!child || !NameIs(*child, "goods")) continue;
        if (goods.size() >= Limits::c_MaxGoodsPerWallet) {
            *why = "more than 256 goods in a wallet";
            return false;
        }
        WorldGoods g;
        g.count = 1;
        if (!LoadGoods(*child, &g)) {
            *why = "goods need an item id above 0, a slot 0..1023 and a 32-bit count";
            return false;
        }
        if (!slots.insert(g.slot).second) {
            *why = "two goods in slot " + std::to_string(g.slot) + " of wallet " + std::to_string(number);
            return false;
        }
        goods.push_back(std::move(g));
    }
    return true;
}

// Fills the hero in steps: the attributes, the snapshot, the entry point, the wallets and the
// buddies. It stops at the first fault, and *hero may then be filled in part; LoadDevWorld drops
// its whole local world in that case.
bool LoadHero(const std::string& path, const XmlNode& doc, WorldHero* hero, std::string* error) {
    typedef Limits L;
    std::string guidText;
    // The chain ends at the first attribute that does not read, and one message covers them all.
    // Profession and level are tested for 0 after reading because the readers check the upper
    // limit alone.
    const bool fieldsOk =
        TextAttr(doc, "roleName", L::c_MaxName, true, &hero->roleName) &&
        TextAttr(doc, "showName", L::c_MaxName, true, &hero->showName) &&
        UIntField(doc, "profession", 127, true, &hero->profession) && hero->profession != 0 &&
        UIntField(doc, "currency0", 0xFFFFFFFFull, false, &hero->currency0) &&
        UIntField(doc, "currency1", 0xFFFFFFFFull, false, &hero->currency1) &&
        UIntField(doc, "currency2", 0xFFFFFFFFull, false, &hero->currency2) &&
        UIntField(doc, "level", 0xFFFFFFFFull, true, &hero->level) && hero->level != 0 &&
        UIntField(doc, "serverNumber", 0xFFFFFFFFull, false, &hero->serverNumber) &&
        UIntField(doc, "bagSlots", Limits::c_MaxSlot + 1, false, &hero->bagSlots) &&
        TextAttr(doc, "guid", 36, true, &guidText) &&
        TextAttr(doc, "paymentText", L::c_MaxText, false, &hero->paymentText) &&
        TextAttr(doc, "secondText", L::c_MaxText, false, &hero->secondText);
    if (!fieldsOk) {
        *error = path + ": the hero needs a roleName and showName of 1 to 64 bytes, a profession 1..127, a "
                        "level above 0, a guid and 32-bit currencies and server number";
        return false;
    }
    hero->guid = _String2Guid(guidText.c_str());
    // Asks for the form of 36 characters, that is without braces, and refuses a GUID equal to a
    // default one as not converted.
    if (guidText.size() != 36 || hero->guid == _GUID()) {
        *error = path + ": guid is not a GUID text";
        return false;
    }
    const XmlNode* snapshot = doc.FindFirstNode("snapshot");
    // The first element is tested before it is dereferenced for the numbers below. The snapshot is
    // kept twice: as text, which LoadHeroFrame sends as it stands, and as these five numbers for
    // the server's own use. An attribute that is not there leaves its field at the default.
    if (!snapshot || !FirstElement(*snapshot) || !ElementText(*snapshot, &hero->snapshot) ||
        !UIntField(*FirstElement(*snapshot), "Stamina", 0x7FFFFFFFull, false, &hero->stamina) ||
        !UIntField(*FirstElement(*snapshot), "Rank", 0x7FFFFFFFull, false, &hero->rank) ||
        !UIntField(*FirstElement(*snapshot), "Combat", 0x7FFFFFFFull, false, &hero->combat) ||
        !UIntField(*FirstElement(*snapshot), "TotalGold", 0x7FFFFFFFull, false, &hero->totalGold) ||
        !UIntField(*FirstElement(*snapshot), "Drug", 0x7FFFFFFFull, false, &hero->drug)) {
        *error = path + ": the hero needs a <snapshot> holding one element (a 31-bit Stamina, Rank, Combat, "
                        "TotalGold and Drug)";
        return false;
    }
    // The entry point becomes the EnterScene packet. scene, x, y and unit are required, while
    // packKey and command may be left out and are then sent empty.
    const XmlNode* enter = doc.FindFirstNode("enter");
    WorldEntry& e = hero->entry;
    if (!enter || !TextAttr(*enter, "scene", L::c_MaxName, true, &e.scene) ||
        !TextAttr(*enter, "packKey", L::c_MaxName, false, &e.packKey) ||
        !TextAttr(*enter, "command", L::c_MaxText, false, &e.command) ||
        !IntField(*enter, "x", INT32_MIN, INT32_MAX, true, &e.x) ||
        !IntField(*enter, "y", INT32_MIN, INT32_MAX, true, &e.y) ||
        !UIntField(*enter, "unit", 0xFFFFFFFFull, true, &e.unitId)) {
        *error = path + ": the hero needs <enter scene= x= y= unit=>";
        return false;
    }
    // The list begins with one default unit, so a hero without any <wallet> still has a unit to
    // look up.
    hero->units.assign(1, WorldUnit());
    for (const auto& child : doc.m_Nodes) {
        if (!child || !NameIs(*child, "wallet")) continue;
        std::string why;
        if (!LoadWallet(*child, &hero->units, &why)) {
            *error = path + ": " + why;
            return false;
        }
    }
    // LoadWallet adds units in the order the file names them; sorting makes the result independent
    // of that order.
    std::sort(hero->units.begin(), hero->units.end(),
              [](const WorldUnit& a, const WorldUnit& b) { return a.unit < b.unit; });
    for (const auto& child : doc.m_Nodes) {
        if (!child || !NameIs(*child, "buddy")) continue;
        WorldBuddy b;
        if (hero->buddies.size() >= L::c_MaxBuddies ||
            !UIntField(*child, "record", 0xFFFFFFFFull, true, &b.record) || b.record == 0 ||
            !UIntField(*child, "level", 0xFFFFFFFFull, false, &b.level) ||
            !UIntField(*child, "exp", 0xFFFFFFFFull, false, &b.exp)) {
            *error = path + ": up to 8 <buddy record= level= exp=>, each with a record above 0";
            return false;
        }
        hero->buddies.push_back(b);
    }
    return true;
}

// A ";"-separated list of integers in [minValue, maxValue], empty pieces
// skipped; false past maxCount values or on a value that is not a number in
// range. A missing attribute is an empty list.
bool IntListAttr(const XmlNode& node, const char* name, size_t maxCount, int64_t minValue, int64_t maxValue,
                 std::vector<int32_t>* out) {
    // The list is replaced and not added to, and a missing attribute therefore empties it. "1;;2;"
    // gives 1 and 2.
    out->clear();
    const XString* v = node.FindAttrib(name);
    if (!v) return true;
    const std::string text = Text(*v);
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find(';', from);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(from, end - from);
        from = end + 1;
        if (piece.empty()) continue;
        int64_t value = 0;
        if (out->size() >= maxCount || !ParseI64(piece.c_str(), minValue, maxValue, &value)) return false;
        out->push_back(static_cast<int32_t>(value));
    }
    return true;
}

bool LoadDaily(const std::string& path, const XmlNode& node, WorldDaily* out, std::string* error) {
    // IntListAttr clears its output, so when there are two <daily> elements the later one replaces
    // the earlier.
    if (!IntListAttr(node, "counters", Limits::c_MaxDailyCounters, INT32_MIN, INT32_MAX, &out->counters) ||
        !IntListAttr(node, "awarded", Limits::c_MaxDailyAwards, INT32_MIN, INT32_MAX, &out->awarded)) {
        *error = path + ": <daily> needs up to 25 counters and up to 256 awarded ids, 32-bit integers";
        return false;
    }
    return true;
}

// The "M" children of the mission page: the missions accepted at the start.
bool LoadAcceptedMissions(const std::string& path, const XmlNode& subject,
                          std::vector<std::pair<uint32_t, int32_t>>* out, std::string* error) {
    // The missions sit inside the page element, not directly under <subject>: <subject><Mission><M
    // ID= R=/></Mission></subject>. A subject without a page accepts nothing and is no error, and
    // a mission without R starts at progress 0.
    const XmlNode* page = FirstElement(subject);
    if (!page) return true;
    for (const auto& child : page->m_Nodes) {
        if (!child || !NameIs(*child, "M")) continue;
        uint32_t id = 0;
        int32_t progress = 0;
        if (out->size() >= Limits::c_MaxAcceptedMissions ||
            !UIntField(*child, "ID", Limits::c_MaxMissionId, true, &id) || id == 0 ||
            !IntField(*child, "R", INT32_MIN, INT32_MAX, false, &progress)) {
            *error = path + ": the mission page accepts up to 20 missions, ids 1..1048576 with a 32-bit R";
            return false;
        }
        out->emplace_back(id, progress);
    }
    return true;
}

// The bytes of a page's base64 text (little-endian words); the text is
// bounded by the file's size.
std::vector<unsigned char> PageBits(const XmlNode& subject) {
    // The base64 text is the value of the page element itself. A page without an element or
    // without text has no bits, which both decoders below take as nothing completed.
    const XmlNode* element = FirstElement(subject);
    if (!element || element->m_NameText.value.IsEmpty()) return {};
    const XString& text = element->m_NameText.value;
    VBase64Coder coder;
    coder.Decode(reinterpret_cast<const unsigned char*>(text.c_str()),
                 static_cast<unsigned long>(text.GetLength()));
    // The bytes are copied into a vector of their own, because coder ends with this function.
    const unsigned char* bytes = coder.GetDecodedBuffer();
    return bytes ? std::vector<unsigned char>(bytes, bytes + coder.GetDecodedLength())
                 : std::vector<unsigned char>();
}

// Bytes as the base64 of whole little-endian words, as the client reads them.
std::string PageText(std::vector<unsigned char> bytes) {
    if (bytes.empty()) return std::string();
    // Rounds up to whole words of four bytes: 5 bytes become (5 + 3) / 4 * 4 = 8. The zeros added
    // mean "no grade" or "not completed" and so change nothing on the page.
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    VBase64Coder coder;
    coder.Encode(bytes.data(), static_cast<unsigned long>(bytes.size()));
    return std::string(coder.GetEncodedText(), coder.GetEncodedLength());
}

// The grades of the "BattleSchedule" page: four bits a level from level 1 on.
void ScheduleGrades(const XmlNode& subject, std::map<uint32_t, uint32_t>* grades) {
    // The low half of a byte comes first: byte 0 holds levels 1 and 2, and the high half of byte 1
    // is level 1 * 2 + 1 + 1 = 4. A grade of 0 means not completed and gets no entry. SchedulePage
    // writes the same layout.
    const std::vector<unsigned char> bytes = PageBits(subject);
    for (uint32_t i = 0; i < bytes.size(); ++i) {
        for (uint32_t half = 0; half < 2; ++half) {
            const uint32_t grade = (bytes[i] >> (4 * half)) & 0xFu;
            if (grade != 0) (*grades)[i * 2 + half + 1] = grade;
        }
    }
}

// The completed missions of the "Mission" page: a bit a mission id.
void CompletedMissions(const XmlNode& subject, std::set<uint32_t>* completed) {
    // Here the bit's number is the mission id itself, with no shift by one as in the grades: bit 3
    // of byte 2 is mission 19. Bits above c_MaxMissionId are passed over.
    const std::vector<unsigned char> bytes = PageBits(subject);
    for (uint32_t i = 0; i < bytes.size(); ++i)
        for (uint32_t bit = 0; bit < 8; ++bit)
            if ((bytes[i] >> bit) & 1u && i * 8 + bit <= Limits::c_MaxMissionId)
                completed->insert(i * 8 + bit);
}

// Keeps each subject page as text for sending, and decodes two of them as well: "Mission" for the
// accepted and completed missions, "BattleSchedule" for the grades. The decoded sets are the
// starting state, and a page of either kind that changes later is written anew by MissionPage or
// SchedulePage.
bool LoadSubjects(const std::string& path, const XmlNode& doc, DevWorld* world, std::string* error) {
    std::vector<WorldSubject>* out = &world->subjects;
    for (const auto& child : doc.m_Nodes) {
        if (child && NameIs(*child, "daily") && !LoadDaily(path, *child, &world->daily, error)) return false;
        if (!child || !NameIs(*child, "subject")) continue;
        if (out->size() >= Limits::c_MaxSubjects) {
            *error = path + ": more than 256 subjects";
            return false;
        }
        WorldSubject s;
        // A subject without the attribute has ack 1.
        unsigned ack = 1;
        if (!TextAttr(*child, "name", Limits::c_MaxName, true, &s.name) ||
            !UIntField(*child, "ack", 1, false, &ack) || !ElementText(*child, &s.xml)) {
            *error = path + ": a subject needs a name of 1 to 64 bytes and ack 0 or 1";
            return false;
        }
        s.ack = ack != 0;
        // The name is compared before s is moved into the list, which would leave it empty.
        if (s.name == "Mission" && !LoadAcceptedMissions(path, *child, &world->acceptedMissions, error))
            return false;
        if (s.name == "Mission") CompletedMissions(*child, &world->completedMissions);
        if (s.name == "BattleSchedule") ScheduleGrades(*child, &world->grades);
        out->push_back(std::move(s));
    }
    return true;
}

// Two kinds of rules share the file: what using an item gives, and which pet an egg hatches. The
// limit of c_MaxItemRules holds for each kind on its own.
bool LoadItems(const std::string& path, const XmlNode& doc, DevWorld* world, std::string* error) {
    typedef Limits L;
    for (const auto& child : doc.m_Nodes) {
        if (!child) continue;
        if (NameIs(*child, "use")) {
            WorldItemUse use;
            if (world->uses.size() >= L::c_MaxItemRules ||
                !UIntField(*child, "item", 0xFFFFFFFFull, true, &use.itemId) || use.itemId == 0) {
                *error = path + ": up to 64 uses, each of an item id above 0";
                return false;
            }
            for (const auto& give : child->m_Nodes) {
                if (!give || !NameIs(*give, "give")) continue;
                // A give without a count gives one. A <use> without any <give> is accepted and has
                // an empty list.
                uint32_t item = 0, count = 1;
                if (use.gives.size() >= L::c_MaxGives || !UIntField(*give, "item", 0xFFFFFFFFull, true, &item) ||
                    item == 0 || !UIntField(*give, "count", 0xFFFFFFFFull, false, &count) || count == 0) {
                    *error = path + ": up to 8 gives a use, each an item id and a count above 0";
                    return false;
                }
                use.gives.emplace_back(item, count);
            }
            world->uses.push_back(std::move(use));
        } else if (NameIs(*child, "egg")) {
            // The item and the pet must be above 0, while the egg record id has to be given but
            // may be 0.
            WorldEgg egg;
            if (world->eggs.size() >= L::c_MaxItemRules ||
                !UIntField(*child, "item", 0xFFFFFFFFull, true, &egg.itemId) || egg.itemId == 0 ||
                !UIntField(*child, "pet", 0xFFFFFFFFull, true, &egg.petId) || egg.petId == 0 ||
                !UIntField(*child, "egg", 0xFFFFFFFFull, true, &egg.eggRecordId)) {
                *error = path + ": up to 64 eggs, each with an item, a pet and an egg record id";
                return false;
            }
            world->eggs.push_back(egg);
        }
    }
    return true;
}

// The caller sets u->npc before the call, and that decides which attributes are read: the unit id
// and the point are common to both, then an NPC returns early and the rest is for players.
bool LoadTownUnit(const XmlNode& node, WorldTownUnit* u) {
    typedef Limits L;
    if (!UIntField(node, "unit", 0xFFFFFFFFull, true, &u->unitId) || u->unitId == 0 ||
        !IntField(node, "x", INT32_MIN, INT32_MAX, true, &u->x) || !IntField(node, "y", INT32_MIN, INT32_MAX, true, &u->y))
        return false;
    if (u->npc) {
        // The scale is written in percent and kept as a factor: 150 becomes 1.5, and a missing
        // attribute leaves 100, the natural size. A scale of 0 is accepted.
        uint32_t scalePercent = 100;
        if (!UIntField(node, "npc", 0xFFFFFFFFull, true, &u->npcId) || u->npcId == 0 ||
            !UIntField(node, "scale", 1000, false, &scalePercent) || !UIntField(node, "flags", 255, false, &u->flags))
            return false;
        u->scale = static_cast<float>(scalePercent) / 100.0f;
        return true;
    }
    if (!TextAttr(node, "name", L::c_MaxName, true, &u->roleName) ||
        !TextAttr(node, "showName", L::c_MaxName, false, &u->showName) ||
        !TextAttr(node, "guild", L::c_MaxName, false, &u->guildName) ||
        !UIntField(node, "profession", 127, true, &u->profession) || u->profession == 0 ||
        !UIntField(node, "level", 0xFFFFFFFFull, false, &u->level) ||
        !UIntField(node, "pet", 0xFFFFFFFFull, false, &u->petId) ||
        !UIntField(node, "petLabel", 0xFFFFFFFFull, false, &u->petLabel) ||
        !UIntField(node, "fashion", 0xFFFFFFFFull, false, &u->fashion) ||
        !UIntField(node, "vip", 0xFFFFFFFFull, false, &u->vip) ||
        !UIntField(node, "leaveAfter", 0xFFFFFFFFull, false, &u->leaveAfter))
        return false;
    // A player without a showName is shown by the role name, so the packet does not carry an empty
    // one.
    if (u->showName.empty()) u->showName = u->roleName;
    // The <walk> points are kept in file order, as the order of the route.
    for (const auto& step : node.m_Nodes) {
        if (!step || !NameIs(*step, "walk")) continue;
        int32_t x = 0, y = 0;
        if (u->route.size() >= L::c_MaxRoute || !IntField(*step, "x", INT32_MIN, INT32_MAX, true, &x) ||
            !IntField(*step, "y", INT32_MIN, INT32_MAX, true, &y))
            return false;
        u->route.emplace_back(x, y);
    }
    // Worn goods are read like wallet goods, with a count of 1 unless given, and their slots have
    // to be distinct for this player.
    std::set<uint32_t> slots;
    for (const auto& child : node.m_Nodes) {
        if (!child || !NameIs(*child, "goods")) continue;
        WorldGoods g;
        g.count = 1;
        // One page of the player's items (53) holds the lot.
        if (u->worn.size() >= Tessarine::NetPacket_SynchPlayersItems::c_MaxGoods || !LoadGoods(*child, &g) ||
            !slots.insert(g.slot).second)
            return false;
        u->worn.push_back(std::move(g));
    }
    return true;
}

// Reads the units first and the talk goals after them. A page size or period of 0 is refused, as
// either would leave the sending of units without a step forward.
bool LoadTown(const std::string& path, const XmlNode& doc, WorldTown* town, std::string* error) {
    if (!TextAttr(doc, "scene", Limits::c_MaxName, false, &town->scene) ||
        !UIntField(doc, "page", 64, false, &town->pageSize) || town->pageSize == 0 ||
        !UIntField(doc, "period", 3600000, false, &town->periodMs) || town->periodMs == 0) {
        *error = path + ": <town> needs a page of 1 to 64 units and a period of 1 to 3600000 ms";
        return false;
    }
    // NPCs and players share one set of unit ids, so an id names one unit of the town whatever its
    // kind.
    std::set<uint32_t> ids;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !(NameIs(*child, "npc") || NameIs(*child, "player"))) continue;
        WorldTownUnit u;
        u.npc = NameIs(*child, "npc");
        if (town->units.size() >= Limits::c_MaxTownUnits || !LoadTownUnit(*child, &u)) {
            *error = path + ": up to 256 units; an <npc> needs unit, npc, x, y (scale in percent, flags 0..255), "
                            "a <player> unit, name, profession 1..127, x, y, up to 32 <walk x= y=> and up to 12 <goods item= "
                            "slot=> in distinct slots";
            return false;
        }
        if (!ids.insert(u.unitId).second) {
            *error = path + ": unit " + std::to_string(u.unitId) + " given twice";
            return false;
        }
        town->units.push_back(std::move(u));
    }
    // A second pass over the same children, so a <goal> may stand in the file before the NPC it
    // names.
    for (const auto& child : doc.m_Nodes) {
        if (!child || !NameIs(*child, "goal")) continue;
        WorldTalkGoal goal;
        const bool fields = UIntField(*child, "unit", 0xFFFFFFFFull, true, &goal.unit) &&
                            UIntField(*child, "mission", Limits::c_MaxMissionId, true, &goal.mission) &&
                            goal.mission != 0;
        // Only NPCs are searched: a player's unit id is not a valid goal. The test against end()
        // in the condition below has to come before npc is dereferenced for its flags.
        const auto npc = std::find_if(town->units.begin(), town->units.end(), [&goal](const WorldTownUnit& u) {
            return u.npc && u.unitId == goal.unit;
        });
        // The client reports the talk (82) only for an NPC with flag 0x20.
        if (town->talkGoals.size() >= Limits::c_MaxTalkGoals || !fields || npc == town->units.end() ||
            (npc->flags & 0x20u) == 0) {
            *error = path + ": up to 16 <goal unit= mission=>, each naming a town NPC with flag 32 and a mission "
                            "1.." + std::to_string(Limits::c_MaxMissionId);
            return false;
        }
        town->talkGoals.push_back(goal);
    }
    return true;
}

bool LoadBattleWave(const XmlNode& node, WorldBattleWave* wave) {
    // area is optional here; whether its value is right depends on the wave's place in the scene,
    // which LoadBattleScene checks.
    if (!UIntField(node, "area", 0xFFFFFFFFull, false, &wave->area)) return false;
    for (const auto& child : node.m_Nodes) {
        if (!child || !NameIs(*child, "monster")) continue;
        WorldBattleMonster m;
        if (wave->monsters.size() >= Limits::c_MaxWaveMonsters ||
            !UIntField(*child, "npc", 0xFFFFFFFFull, true, &m.npcId) || m.npcId == 0 ||
            !UIntField(*child, "x", 0xFFFFFFFFull, true, &m.x) || !UIntField(*child, "y", 0xFFFFFFFFull, true, &m.y) ||
            !UIntField(*child, "hits", Limits::c_MaxHits, false, &m.hits) || m.hits == 0)
            return false;
        wave->monsters.push_back(m);
    }
    // A wave without monsters could not be won by defeating them, so it is refused.
    return !wave->monsters.empty();
}

// A scene's first wave has no area; each later one the next area, 1, 2, ...
bool LoadBattleScene(const XmlNode& node, WorldBattleScene* scene) {
    if (!UIntField(node, "id", 0xFFFFFFFFull, true, &scene->sceneId) || scene->sceneId == 0 ||
        !UIntField(node, "goal", 0xFFFFFFFFull, false, &scene->goalNpc))
        return false;
    for (const auto& child : node.m_Nodes) {
        if (!child || !NameIs(*child, "wave")) continue;
        WorldBattleWave wave;
        // The number of waves so far is the area expected now: 0 for the first, 1 for the second.
        // An area left out, repeated or out of order therefore refuses the scene. The limit is
        // tested first, before the wave is read.
        if (scene->waves.size() >= Limits::c_MaxBattleWaves || !LoadBattleWave(*child, &wave) ||
            wave.area != scene->waves.size())
            return false;
        scene->waves.push_back(std::move(wave));
    }
    return !scene->waves.empty();
}

bool UIntList(const XmlNode& node, const char* name, size_t maxCount, uint64_t maxValue,
              std::vector<uint32_t>* out);

// The <name item= count=> children of node, at most maxCount.
bool ItemCounts(const XmlNode& node, const char* name, size_t maxCount, std::vector<WorldItemCount>* out) {
    // Children with other names are passed over, so several lists can live under one node. Items
    // are added to *out, and those already in it count towards maxCount.
    for (const auto& child : node.m_Nodes) {
        if (!child || !NameIs(*child, name)) continue;
        WorldItemCount ic;
        if (out->size() >= maxCount || !UIntField(*child, "item", 0xFFFFFFFFull, true, &ic.itemId) ||
            ic.itemId == 0 || !UIntField(*child, "count", 0x7FFFFFFFull, false, &ic.count) || ic.count == 0)
            return false;
        out->push_back(ic);
    }
    return true;
}

bool LoadChests(const XmlNode& chests, WorldBattleChests* out);

// Access, costs, the settlement and the chests of one <level>.
bool LoadLevelTerms(const XmlNode& node, WorldBattleLevel* level) {
    typedef Limits L;
    const uint64_t c_Max = 0x7FFFFFFFull;
    // A preGrade written as 0 is refused, since 0 is the value for a level not completed and would
    // ask for nothing. The other numbers may be 0.
    if (!UIntField(node, "minLevel", c_Max, false, &level->minLevel) ||
        !UIntField(node, "pre", c_Max, false, &level->pre) ||
        !UIntField(node, "preGrade", L::c_MaxGrade, false, &level->preGrade) || level->preGrade == 0 ||
        !UIntField(node, "costCoin", c_Max, false, &level->costCoin) ||
        !UIntField(node, "costStamina", c_Max, false, &level->costStamina) ||
        !UIntField(node, "copper", c_Max, false, &level->copper) ||
        !UIntField(node, "exp", c_Max, false, &level->exp) ||
        !ItemCounts(node, "drop", L::c_MaxDrops, &level->drops))
        return false;
    // The chests are optional; without the element the level keeps its default ones.
    const XmlNode* chests = node.FindFirstNode("chests");
    return !chests || LoadChests(*chests, &level->chests);
}

// Serves the stage levels and the arena alike. "gold" is used twice on the element, as an
// attribute for the base price that GoldPrice works from and as a child's name for the items of
// the gold chest; the two do not get in each other's way.
bool LoadChests(const XmlNode& chests, WorldBattleChests* out) {
    typedef Limits L;
    const uint64_t c_Max = 0x7FFFFFFFull;
    WorldBattleChests& c = *out;
    // Read as a number limited to 1 and turned into a bool, so a missing addTimes switches the
    // paid times off whatever the field held.
    unsigned addTimes = 0;
    if (!UIntField(chests, "addTimes", 1, false, &addTimes)) return false;
    c.addTimes = addTimes != 0;
    return UIntField(chests, "freeAdd", 100, false, &c.freeAdd) &&
           UIntField(chests, "freeAddLevel", c_Max, false, &c.freeAddLevel) &&
           UIntField(chests, "paidExtra", 100, false, &c.paidExtra) &&
           UIntField(chests, "gold", c_Max, false, &c.gold) &&
           UIntField(chests, "copper", c_Max, false, &c.copper) &&
           UIntList(chests, "percents", L::c_MaxPaidPrices, L::c_MaxPercent, &c.percents) &&
           ItemCounts(chests, "normal", L::c_MaxChestItems, &c.normalSet) &&
           ItemCounts(chests, "gold", L::c_MaxChestItems, &c.goldSet);
}

// Reads the levels, then the boxes, then the gate, each in a pass of its own, because boxes must
// not share an id with a level and the gate must name one. The town has to be loaded before, as
// the gate is one of its NPCs.
bool LoadBattle(const std::string& path, const XmlNode& doc, const WorldTown& town, WorldBattle* battle,
                std::string* error) {
    typedef Limits L;
    if (!UIntField(doc, "hero", 0xFFFFFFFFull, true, &battle->heroBattleId) || battle->heroBattleId == 0 ||
        !IntField(doc, "x", INT32_MIN, INT32_MAX, true, &battle->townX) ||
        !IntField(doc, "y", INT32_MIN, INT32_MAX, true, &battle->townY) ||
        !UIntField(doc, "life", 0x7FFFFFFFull, false, &battle->potionLife) ||
        !UIntField(doc, "mana", 0x7FFFFFFFull, false, &battle->potionMana) ||
        !UIntField(doc, "potions", L::c_MaxPotions, false, &battle->potions) ||
        !UIntField(doc, "xpAttacks", 1000, false, &battle->xpAttacks)) {
        *error = path + ": <battle> needs a hero battle id above 0, the town point x, y, and potions of at most "
                        "100 with 31-bit life and mana";
        return false;
    }
    std::set<uint32_t> levelIds;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !NameIs(*child, "level")) continue;
        WorldBattleLevel level;
        // ok gathers the checks of the attributes and of the scenes so that one message can
        // describe them. The id goes into levelIds as the last step, and a second level with the
        // same id fails there.
        bool ok = battle->levels.size() < L::c_MaxBattleLevels &&
                  UIntField(*child, "id", 0x7FFFFFFFull, true, &level.levelId) && level.levelId != 0 &&
                  UIntField(*child, "seconds", L::c_MaxBattleSeconds, true, &level.seconds) &&
                  level.seconds != 0 &&
                  UIntField(*child, "evaluation", L::c_MaxGrade, false, &level.evaluation) &&
                  levelIds.insert(level.levelId).second;
        for (const auto& node : child->m_Nodes) {
            // After a failure the remaining scenes are not read, so that a later good scene cannot
            // set ok back to true.
            if (!ok) break;
            if (!node || !NameIs(*node, "scene")) continue;
            WorldBattleScene scene;
            ok = level.scenes.size() < L::c_MaxBattleScenes && LoadBattleScene(*node, &scene);
            if (ok) level.scenes.push_back(std::move(scene));
        }
        if (!ok || level.scenes.empty()) {
            *error = path +
                     ": a <level> needs a distinct id, a time limit of 1 to 3600 seconds, an evaluation "
                     "of at most 5 and 1 to 8 scenes, each with 1 to 8 waves of 1 to 32 monsters (npc, "
                     "x, y, hits 1..1000); the first wave has no area, the next ones areas 1, 2, ...";
            return false;
        }
        if (!LoadLevelTerms(*child, &level)) {
            *error = path + ": level " + std::to_string(level.levelId) +
                     ": minLevel, pre, costCoin, costStamina, copper and exp are 31-bit numbers, preGrade 1 "
                     "to 5; up to 8 <drop item= count=>; one <chests> with 0 or 1 addTimes, freeAdd, "
                     "freeAddLevel and paidExtra up "
                     "to 100, 31-bit gold and copper, up to 4 percents of at most 1000 and up to 16 <normal> "
                     "and <gold> items each (item and count above 0)";
            return false;
        }
        battle->levels.push_back(std::move(level));
    }
    std::set<uint32_t> boxIds;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !NameIs(*child, "box")) continue;
        WorldBattleBox box;
        // All levels are known by now, so a box whose level is also a <level> is refused wherever
        // the two stand in the file. A box needs at least one item.
        if (battle->boxes.size() >= L::c_MaxBoxes ||
            !UIntField(*child, "level", 0x7FFFFFFFull, true, &box.levelId) || box.levelId == 0 ||
            levelIds.count(box.levelId) || !boxIds.insert(box.levelId).second ||
            !ItemCounts(*child, "item", L::c_MaxChestItems, &box.items) || box.items.empty()) {
            *error = path +
                     ": up to 16 <box level=> of distinct levels that are no <level>, each with 1 to 16 "
                     "<item item= count=>";
            return false;
        }
        battle->boxes.push_back(std::move(box));
    }
    // The battle ids of one battle stay below 2^31: the hero's and the
    // monsters' numbered after it.
    if (battle->heroBattleId > 0x7FFFFFFFu - L::c_MaxBattleScenes * L::c_MaxBattleWaves * L::c_MaxWaveMonsters) {
        *error = path + ": the hero battle id leaves no room for the monsters' ids";
        return false;
    }
    const XmlNode* gate = doc.FindFirstNode("gate");
    // The gate is optional: a battle file without one loads, with gateUnit and gateLevel at their
    // defaults.
    if (gate) {
        const bool fields = UIntField(*gate, "unit", 0xFFFFFFFFull, true, &battle->gateUnit) &&
                            UIntField(*gate, "level", 0xFFFFFFFFull, true, &battle->gateLevel);
        const auto npc = std::find_if(town.units.begin(), town.units.end(), [battle](const WorldTownUnit& u) {
            return u.npc && u.unitId == battle->gateUnit;
        });
        // The client reports the talk (82) only for an NPC with flag 0x20.
        if (!fields || npc == town.units.end() || (npc->flags & 0x20u) == 0 || !battle->FindLevel(battle->gateLevel)) {
            *error = path + ": <gate> needs a town NPC with flag 32 and a level of this file";
            return false;
        }
    }
    return true;
}

// Numbers apart by spaces, at most maxCount of them, each up to maxValue.
bool UIntList(const XmlNode& node, const char* name, size_t maxCount, uint64_t maxValue, std::vector<uint32_t>* out) {
    // Values are added to *out, and a missing attribute leaves it as it is, unlike IntListAttr,
    // which clears its list. Callers pass an empty vector when they go on to test the size.
    const XString* v = node.FindAttrib(name);
    if (!v) return true;
    const std::string text = Text(*v);
    size_t at = 0;
    while (at < text.size()) {
        // Several spaces in a row count as one, so "10  20" gives 10 and 20. A comma or any other
        // character makes the piece fail in ParseU64.
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        const size_t end = std::min(text.find(' ', at), text.size());
        uint64_t value = 0;
        if (out->size() >= maxCount || !ParseU64(text.substr(at, end - at).c_str(), maxValue, &value)) return false;
        out->push_back(static_cast<uint32_t>(value));
        at = end;
    }
    return true;
}

bool LoadBossPlayer(const XmlNode& node, WorldBossPlayer* p) {
    uint32_t dead = 0;
    std::vector<uint32_t> skills;
    // Battle id 1 is the boss's own, so the players' ids start at 2.
    if (!UIntField(node, "id", 0x7FFFFFFFull, true, &p->battleId) || p->battleId <= 1 ||
        !TextAttr(node, "name", Limits::c_MaxName, true, &p->name) ||
        !UIntField(node, "profession", 255, true, &p->profession) || p->profession == 0 ||
        !UIntField(node, "fashion", 0xFFFFFFFFull, false, &p->fashion) ||
        !UIntField(node, "dead", 1, false, &dead) ||
        !UIntField(node, "shield", 0x7FFFFFFFull, false, &p->shield) ||
        !UIntField(node, "returnAfter", Limits::c_MaxBossMs, false, &p->returnAfterMs) ||
        !UIntField(node, "leaveAfter", Limits::c_MaxBossMs, false, &p->leaveAfterMs) ||
        !UIntList(node, "skills", 5, 0xFFFFFFFFull, &skills))
        return false;
    p->dead = dead != 0;
    // The limit of 5 handed to UIntList is what keeps this index within p->skills, so the two have
    // to be changed together. Places without a value keep their default.
    for (size_t i = 0; i < skills.size(); ++i) p->skills[i] = skills[i];
    return true;
}

bool LoadWorldBoss(const std::string& path, const XmlNode& doc, const DevWorld& world, WorldBoss* boss,
                   std::string* error) {
    typedef Limits L;
    // b may be null here; the chain below tests it right before the first attribute of <boss> is
    // read.
    const XmlNode* b = doc.FindFirstNode("boss");
    const bool fields =
        UIntField(doc, "hero", 0x7FFFFFFFull, true, &boss->heroBattleId) && boss->heroBattleId > 1 &&
        UIntField(doc, "gate", 0xFFFFFFFFull, true, &boss->gateUnit) &&
        IntField(doc, "townX", INT32_MIN, INT32_MAX, true, &boss->townX) &&
        IntField(doc, "townY", INT32_MIN, INT32_MAX, true, &boss->townY) &&
        UIntField(doc, "cycle", 0x7FFFFFFFull, false, &boss->cycle) &&
        UIntField(doc, "limit", L::c_MaxBossMs, true, &boss->limitMs) && boss->limitMs != 0 &&
        UIntField(doc, "ghost", L::c_MaxBossMs, false, &boss->ghostMs) && b &&
        UIntField(*b, "npc", 0xFFFFFFFFull, true, &boss->bossId) && boss->bossId != 0 &&
        UIntField(*b, "scene", 0xFFFFFFFFull, true, &boss->sceneId) && boss->sceneId != 0 &&
        UIntField(*b, "x", 0xFFFFFFFFull, true, &boss->bossX) && UIntField(*b, "y", 0xFFFFFFFFull, true, &boss->bossY) &&
        UIntField(*b, "life", 0x7FFFFFFFull, true, &boss->life) && boss->life != 0 &&
        UIntField(*b, "hit", 0x7FFFFFFFull, true, &boss->hitDamage) && boss->hitDamage != 0;
    if (!fields) {
        *error = path + ": <worldboss> needs hero (a battle id above 1), gate, townX, townY, a limit of 1 ms to an "
                        "hour (ghost as well) and a <boss> with npc, scene, x, y, and a life and hit of 1 to 2^31-1";
        return false;
    }
    // The client reports the talk (82) only for an NPC with flag 0x20.
    const auto npc = std::find_if(world.town.units.begin(), world.town.units.end(), [boss](const WorldTownUnit& u) {
        return u.npc && u.unitId == boss->gateUnit;
    });
    // One NPC cannot be the gate to the stage and to the boss at once. The comparison needs
    // battle.xml loaded already, which LoadDevWorld sees to by its order.
    if (npc == world.town.units.end() || (npc->flags & 0x20u) == 0 || boss->gateUnit == world.battle.gateUnit) {
        *error = path + ": gate needs a town NPC with flag 32 other than the stage gate";
        return false;
    }
    // The ids in use from the start: 1 for the boss and the hero's own. Every player then has to
    // bring a new one, and a clash with either shows up as a failed insert.
    std::set<uint32_t> ids = {1, boss->heroBattleId};
    for (const auto& child : doc.m_Nodes) {
        if (!child) continue;
        if (NameIs(*child, "status")) {
            WorldBossStatus st;
            // Two entries may have the same time, but none may be earlier than the one before, so
            // the schedule can be followed from front to back without sorting. Values 2 and 3 are
            // refused because they are not set by the clock.
            if (boss->schedule.size() >= L::c_MaxBossStatuses ||
                !UIntField(*child, "at", L::c_MaxBossMs, true, &st.atMs) ||
                !UIntField(*child, "value", 4, true, &st.status) || st.status == 2 || st.status == 3 ||
                (!boss->schedule.empty() && st.atMs < boss->schedule.back().atMs)) {
                *error = path + ": up to 16 <status at= value=> in time order, values 0, 1 or 4 (the end comes "
                                "from the boss's fall or the limit)";
                return false;
            }
            boss->schedule.push_back(st);
        } else if (NameIs(*child, "player")) {
            WorldBossPlayer p;
            if (boss->players.size() >= L::c_MaxBossPlayers || !LoadBossPlayer(*child, &p) ||
                !ids.insert(p.battleId).second) {
                *error = path + ": up to 8 <player> with a distinct id above 1 (not the boss's or the hero's), "
                                "a name, profession 1..255, up to 5 skills and times of at most an hour";
                return false;
            }
            boss->players.push_back(std::move(p));
        } else if (NameIs(*child, "rank")) {
            WorldBossRank r;
            if (boss->ranks.size() >= L::c_MaxBossRanks || !TextAttr(*child, "name", L::c_MaxName, true, &r.name) ||
                !UIntField(*child, "damage", L::c_MaxBossDamage, true, &r.damage)) {
                *error = path + ": up to 64 <rank name= damage=> with damage below 2^48";
                return false;
            }
            boss->ranks.push_back(std::move(r));
        } else if (NameIs(*child, "damages")) {
            // The values are numbers set apart by spaces, and an element without any is refused,
            // so a period does not come without something to apply.
            if (!UIntField(*child, "period", L::c_MaxBossMs, true, &boss->damagesPeriodMs) ||
                !UIntList(*child, "values", L::c_MaxBossDamages, 0x7FFFFFFFull, &boss->damages) ||
                boss->damages.empty()) {
                *error = path + ": <damages> needs a period and 1 to 16 values below 2^31";
                return false;
            }
        }
    }
    return true;
}

// The fields of the skill records that the skill requests are checked by.
bool LoadSkills(const std::string& path, const XmlNode& doc, std::vector<WorldSkill>* out, std::string* error) {
    // Repeated ids are not refused; FindSkill gives the first record of an id. The highest 32-bit
    // value is kept out of the ids by the limit.
    for (const auto& child : doc.m_Nodes) {
        if (!child || !NameIs(*child, "item")) continue;
        WorldSkill skill;
        std::string lv1, guid, next, upItem;
        if (out->size() >= Limits::c_MaxSkills || !UIntField(*child, "ID", 0xFFFFFFFEull, true, &skill.id) ||
            skill.id == 0 || !UIntField(*child, "Classify", 0xFFFFFFFFull, false, &skill.classify) ||
            !UIntField(*child, "Level", 0xFFFFFFFFull, false, &skill.level) ||
            !UIntField(*child, "RequireLevel", 0xFFFFFFFFull, false, &skill.requireLevel) ||
            !UIntField(*child, "RequireProf", 0xFFFFFFFFull, false, &skill.requireProf) ||
            !UIntField(*child, "CostMoney", 0xFFFFFFFFull, false, &skill.costMoney) ||
            !UIntField(*child, "CostVitality", 0xFFFFFFFFull, false, &skill.costVitality) ||
            !UIntField(*child, "ItemNum", 0xFFFFFFFFull, false, &skill.itemNum) ||
            !TextAttr(*child, "Lv1", Limits::c_MaxName, false, &lv1) ||
            !TextAttr(*child, "Guid", Limits::c_MaxName, false, &guid) ||
            !TextAttr(*child, "NextSkill", Limits::c_MaxName, false, &next) ||
            !TextAttr(*child, "UpItem", Limits::c_MaxName, false, &upItem)) {
            *error = path + ": up to 4096 skill records, ids 1..4294967294 with numeric Classify, Level, "
                            "RequireLevel, RequireProf, CostMoney, CostVitality and ItemNum";
            return false;
        }
        // A GUID text is converted only when there is one, so the field of a missing attribute
        // stays at its default.
        if (!lv1.empty()) skill.lv1 = _String2Guid(lv1.c_str());
        if (!guid.empty()) skill.guid = _String2Guid(guid.c_str());
        if (!next.empty()) skill.next = _String2Guid(next.c_str());
        if (!upItem.empty()) skill.upItem = _String2Guid(upItem.c_str());
        out->push_back(skill);
    }
    return true;
}

// Each profession's record: its starting skills, SkillId (the normal attack)
// first, then the Skills list, as ids of the skill table, and what a new
// hero of it starts with; GUIDs the skill or item table does not hold are
// left out, and the first record of a profession counts.
bool LoadProfessions(const std::string& path, const XmlNode& doc, DevWorld* world, std::string* error) {
    // Depends on the skill and item tables being loaded: GUIDs are turned into ids at once, and a
    // GUID not found is dropped without an error. An empty table would thus give a new hero no
    // goods or no skills.
    for (const auto& child : doc.m_Nodes) {
        if (!child || !NameIs(*child, "item")) continue;
        uint32_t profession = 0;
        std::string first, rest, goods, location;
        WorldProfession start;
        if (!UIntField(*child, "Profession", Limits::c_MaxProfessions, true, &profession) ||
            !TextAttr(*child, "SkillId", Limits::c_MaxName, false, &first) ||
            !TextAttr(*child, "Skills", Limits::c_MaxText, false, &rest) ||
            !UIntField(*child, "Level", c_MaxHeroLevels, false, &start.level) ||
            !UIntField(*child, "Money", 0x7FFFFFFFull, false, &start.money) ||
            !UIntField(*child, "Gold", 0x7FFFFFFFull, false, &start.gold) ||
            !UIntField(*child, "Backpack", 0x7FFFFFFFull, false, &start.backpack) ||
            !TextAttr(*child, "Goods", Limits::c_MaxText, false, &goods) ||
            !TextAttr(*child, "Scene", Limits::c_MaxName, false, &start.scene) ||
            !TextAttr(*child, "Location", Limits::c_MaxName, false, &location)) {
            *error = path + ": hero records with a Profession 0..255, a SkillId GUID, a Skills list of GUIDs, "
                            "a Level 0..1000, Money, Gold and Backpack below 2^31, a Goods list and a Scene";
            return false;
        }
        // A repeated record is still checked for its fields above before it is skipped, so a
        // broken one refuses the file even when it would not count.
        if (world->professions.count(profession)) continue;
        // Both the comma and the space separate, and empty pieces are dropped, so "12, 34" and
        // "12,34" both give two numbers. An empty Location is accepted and leaves the point at 0,
        // 0.
        const std::vector<std::string> at = Split(location, ", ");
        int64_t x = 0, y = 0;
        if (!location.empty() &&
            (at.size() != 2 || !ParseI64(at[0].c_str(), INT32_MIN, INT32_MAX, &x) ||
             !ParseI64(at[1].c_str(), INT32_MIN, INT32_MAX, &y))) {
            *error = path + ": a Location is two whole numbers \"x, y\"";
            return false;
        }
        start.x = static_cast<int32_t>(x);
        start.y = static_cast<int32_t>(y);
        // A Level of 0 or none at all becomes 1, since a hero starts at level 1 at the least.
        start.level = std::max<uint32_t>(start.level, 1);
        // Each GUID adds one entry, so an item named twice is given twice. Names past the limit of
        // goods are dropped silently.
        for (const std::string& text : Split(goods, ";")) {
            const auto item = world->itemIds.find(UpperCase(text));
            if (item != world->itemIds.end() && start.goods.size() < Limits::c_MaxGoodsPerWallet)
                start.goods.push_back(item->second);
        }
        world->professions[profession] = start;
        std::vector<uint32_t>& ids = world->startSkills[profession];
        std::vector<std::string> guids = Split(rest, ";");
        // The normal attack is put in front, so it is the first to be considered and, when
        // allowed, takes the first key in StartSkillPage.
        guids.insert(guids.begin(), first);
        for (const std::string& text : guids) {
            const _GUID guid = _String2Guid(text.c_str());
            if (guid == _GUID() || ids.size() >= Limits::c_MaxStartSkills) continue;
            // The search does not stop at the first match: each skill record with this GUID adds
            // its id, and an id already in the list is not added again.
            for (const WorldSkill& s : world->skills)
                if (s.guid == guid && std::find(ids.begin(), ids.end(), s.id) == ids.end()) ids.push_back(s.id);
        }
    }
    return true;
}

// Changes the letters a to z alone and does not depend on the locale. GUIDs are compared as text
// here, so the keys of itemIds and what is looked up in them both have to go through it.
std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Fills world->items by id and world->itemIds by GUID. The links to the next item are made in a
// second pass, since a GuidForge may name a record further down the table.
bool LoadItemTable(const std::string& path, const XmlNode& doc, DevWorld* world, std::string* error) {
    std::vector<std::pair<uint32_t, std::string>> nextGuids;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !NameIs(*child, "item")) continue;
        uint32_t id = 0;
        WorldItem item;
        std::string guid, stackable, noSale, next;
        uint32_t wallet = 0;
        if (world->items.size() >= Limits::c_MaxItems || !UIntField(*child, "ID", 0xFFFFFFFFull, true, &id) ||
            id == 0 || !UIntField(*child, "Slot", 0xFFFFFFFFull, false, &item.slot) ||
            !UIntField(*child, "Level", 0xFFFFFFFFull, false, &item.level) ||
            !UIntField(*child, "GemClassify", 0xFFFFFFFFull, false, &item.gem) ||
            !UIntField(*child, "MaxStackDurable", 0xFFFFFFFFull, false, &item.maxStack) ||
            !UIntField(*child, "SellPrice", 0x7FFFFFFFull, false, &item.sellPrice) ||
            !UIntField(*child, "Wallet", 0xFFFFFFFFull, false, &wallet) ||
            !UIntField(*child, "InlaySlotCount", 255, false, &item.inlaySlots) ||
            !UIntField(*child, "RequireLevel", 0xFFFFFFFFull, false, &item.requireLevel) ||
            !UIntField(*child, "ForgeLev", 255, false, &item.forgeLev) ||
            !TextAttr(*child, "GuidForge", 36, false, &next) ||
            !TextAttr(*child, "StackEnable", 8, false, &stackable) || !TextAttr(*child, "Guid", 36, false, &guid) ||
            !TextAttr(*child, "DisableSale", 8, false, &noSale)) {
            *error = path + ": up to 4096 item records of distinct ids above 0 with numeric Slot, Level, "
                            "GemClassify, MaxStackDurable, SellPrice, Wallet, InlaySlotCount (up to 255), "
                            "RequireLevel and ForgeLev (up to 255)";
            return false;
        }
        // "true" in any case or "1" counts as set, and anything else, a missing attribute
        // included, as not set. The sale flag on the next line is turned round: an item without
        // DisableSale can be sold.
        item.stackable = UpperCase(stackable) == "TRUE" || stackable == "1";
        item.sellable = !(UpperCase(noSale) == "TRUE" || noSale == "1");
        // Wallets 4 and 5 are kept and every other value, 0 for a missing attribute included,
        // becomes 1, the bag. CheckMailItems relies on this when it asks for wallet 1.
        item.wallet = wallet == 4 || wallet == 5 ? wallet : 1;
        item.guid = UpperCase(guid);
        // Written in upper case, the "0X" as well, because the ID read is upper-cased before it is
        // compared. The 18 characters allowed below are exactly its length, and a longer ID does
        // not read and so sets nothing.
        static const char c_RenameCardEffector[] = "0X7DD44EAE54574D66";
        const XmlNode* effector = child->FindFirstNode("Effector");
        std::string effectorId;
        if (effector && TextAttr(*effector, "ID", 18, false, &effectorId))
            item.renameCard = UpperCase(effectorId) == c_RenameCardEffector;
        // The map refuses an id it already has, which is how a repeated record is found.
        if (!world->items.emplace(id, item).second) {
            *error = path + ": item " + std::to_string(id) + " given twice";
            return false;
        }
        // When two items share a GUID the first keeps it, as emplace does not replace. The second
        // item can then be found by its id alone.
        if (!guid.empty()) world->itemIds.emplace(UpperCase(guid), id);
        if (!next.empty()) nextGuids.emplace_back(id, UpperCase(next));
    }
    // A GuidForge that names no record leaves the item without a next one.
    for (const auto& link : nextGuids) {
        const auto found = world->itemIds.find(link.second);
        if (found != world->itemIds.end()) world->items[link.first].nextItem = found->second;
    }
    return true;
}

// Missions' awards: "AwardExp", "AwardMoney" and "AwardItems", a list of
// count*GUID separated by ";" naming records of the item table.
bool LoadMissionAwards(const std::string& path, const XmlNode& doc, DevWorld* world, std::string* error) {
    // Built once ahead of the loop because two places report it, the second with the mission's id
    // added.
    const std::string rule = path + ": up to " + std::to_string(Limits::c_MaxMissions) +
                             " missions of distinct ids (1 to " + std::to_string(Limits::c_MaxMissionId) +
                             ") with numeric AwardExp and AwardMoney and up to " + std::to_string(Limits::c_MaxGives) +
                             " AwardItems entries count*GUID (count 1 to 255) of db/itemattribute.xml";
    for (const auto& child : doc.m_Nodes) {
        if (!child || !NameIs(*child, "item")) continue;
        uint32_t id = 0;
        WorldMissionAward award;
        std::string items;
        if (world->missionAwards.size() >= Limits::c_MaxMissions ||
            !UIntField(*child, "ID", Limits::c_MaxMissionId, true, &id) || id == 0 ||
            !UIntField(*child, "AwardExp", 0x7FFFFFFFull, false, &award.exp) ||
            !UIntField(*child, "AwardMoney", 0x7FFFFFFFull, false, &award.copper) ||
            !TextAttr(*child, "AwardItems", Limits::c_MaxText, false, &items)) {
            *error = rule;
            return false;
        }
        // An entry "3*GUID" gives three of that item. One without a star, with an unknown GUID or
        // with a count of 0 refuses the file, unlike the starting goods, where unknown items are
        // dropped. Without an item table no GUID is known, so a table with AwardItems cannot load
        // alone.
        for (const std::string& entry : Split(items, ";", false)) {
            const size_t star = entry.find('*');
            // A missing star is turned into end() here, so the condition below fails on it before
            // the count is looked at.
            const auto item = star == std::string::npos ? world->itemIds.end()
                                                        : world->itemIds.find(UpperCase(entry.substr(star + 1)));
            uint64_t count = 0;
            if (award.items.size() >= Limits::c_MaxGives || item == world->itemIds.end() ||
                !ParseU64(entry.substr(0, star).c_str(), 255, &count) || count == 0) {
                *error = rule + " (mission " + std::to_string(id) + ")";
                return false;
            }
            award.items.emplace_back(item->second, static_cast<uint32_t>(count));
        }
        if (!world->missionAwards.emplace(id, award).second) {
            *error = path + ": mission " + std::to_string(id) + " given twice";
            return false;
        }
    }
    return true;
}

bool LoadFashionTable(const std::string& path, const XmlNode& doc, DevWorld* world, std::string* error) {
    for (const auto& child : doc.m_Nodes) {
        if (!child || !NameIs(*child, "item")) continue;
        uint32_t profession = 0, kind = 0;
        // A record without Profession or FashionClassify is not refused and stands with 0 for that
        // value.
        if (world->fashions.size() >= Limits::c_MaxItems ||
            !UIntField(*child, "Profession", 0xFFFFFFFFull, false, &profession) ||
            !UIntField(*child, "FashionClassify", 0xFFFFFFFFull, false, &kind)) {
            *error = path + ": up to 4096 costume records with a numeric Profession and FashionClassify";
            return false;
        }
        world->fashions.emplace(profession, kind);
    }
    return true;
}

bool LoadBuddyTable(const std::string& path, const XmlNode& doc, DevWorld* world, std::string* error) {
    for (const auto& child : doc.m_Nodes) {
        if (!child || !NameIs(*child, "item")) continue;
        uint32_t id = 0;
        std::string guid;
        // The emplace comes last in the chain and does the storing itself; it also fails on an id
        // that is already there. CheckHeroBuddies later uses the table to check the hero's
        // buddies.
        if (world->buddyGuids.size() >= Limits::c_MaxBuddyRecords ||
            !UIntField(*child, "ID", 0xFFFFFFFFull, true, &id) || id == 0 ||
            !TextAttr(*child, "Guid", 36, true, &guid) ||
            !world->buddyGuids.emplace(id, _String2Guid(guid.c_str())).second) {
            *error = path + ": up to 1024 buddy records of distinct ids above 0, each with a Guid";
            return false;
        }
    }
    return true;
}

// A player's copy (<player>, the duel's rival) or an NPC (<npc>) of the arena.
bool LoadArenaRival(const XmlNode& node, bool npc, WorldArenaRival* r) {
    // Both kinds have a name and a power. An NPC needs its npc id besides and returns early, while
    // a player's copy must bring the values of a whole fighter.
    typedef Limits L;
    if (!TextAttr(node, "name", L::c_MaxName, true, &r->name) ||
        !UIntField(node, "power", 0x7FFFFFFFull, false, &r->power))
        return false;
    if (npc) return UIntField(node, "npc", 0x7FFFFFFFull, true, &r->npcId) && r->npcId != 0;
    std::vector<uint32_t> stats;
    // The stats are read into a vector first and copied only when there are exactly c_StatCount of
    // them, because r->stats has a fixed size and a short list would leave places unset. Skills
    // come in groups of three numbers, so 6 pass and 7 do not; none at all is accepted.
    if (!UIntField(node, "profession", 3, true, &r->profession) || r->profession == 0 ||
        !UIntField(node, "fashion", 255, false, &r->fashion) ||
        !UIntField(node, "level", 0xFFFFull, false, &r->level) ||
        !UIntList(node, "stats", WorldArenaRival::c_StatCount, 0x7FFFFFFFull, &stats) ||
        stats.size() != WorldArenaRival::c_StatCount ||
        !UIntList(node, "skills", L::c_MaxArenaSkills, 0x7FFFFFFFull, &r->skills) || r->skills.size() % 3 != 0)
        return false;
    std::copy(stats.begin(), stats.end(), r->stats);
    return true;
}

bool LoadRankingRow(const XmlNode& node, WorldRankingRow* row) {
    return TextAttr(node, "name", Limits::c_MaxName, true, &row->name) &&
           UIntField(node, "value", 0x7FFFFFFFull, true, &row->value) &&
           UIntField(node, "profession", 3, false, &row->profession) &&
           UIntField(node, "fashion", 255, false, &row->fashion);
}

bool LoadPetRow(const XmlNode& node, WorldPetRow* row) {
    return TextAttr(node, "owner", Limits::c_MaxName, true, &row->owner) &&
           TextAttr(node, "pet", Limits::c_MaxName, true, &row->pet) &&
           UIntField(node, "quality", 5, false, &row->quality) &&
           UIntField(node, "value", 0x7FFFFFFFull, true, &row->value) &&
           UIntField(node, "profession", 3, false, &row->profession) &&
           UIntField(node, "fashion", 255, false, &row->fashion);
}

bool LoadDuel(const std::string& path, const XmlNode& node, const DevWorld& world, WorldDuel* duel,
              std::string* error) {
    typedef Limits L;
    // The one element describes the duel and the rival together: LoadArenaRival at the end of the
    // chain reads name, profession, stats and skills from the same node. Points here may not be
    // negative, unlike those of the town.
    const bool fields =
        UIntField(node, "gate", 0xFFFFFFFFull, true, &duel->gateUnit) && duel->gateUnit != 0 &&
        UIntField(node, "scene", 0xFFFFFFFFull, true, &duel->sceneId) && duel->sceneId != 0 &&
        IntField(node, "heroX", 0, INT32_MAX, true, &duel->heroX) &&
        IntField(node, "heroY", 0, INT32_MAX, true, &duel->heroY) &&
        UIntField(node, "id", 0x7FFFFFFFull, true, &duel->rivalBattleId) &&
        IntField(node, "x", 0, INT32_MAX, true, &duel->rivalX) &&
        IntField(node, "y", 0, INT32_MAX, true, &duel->rivalY) &&
        UIntField(node, "hits", L::c_MaxHits, true, &duel->hits) && duel->hits != 0 &&
        UIntField(node, "seconds", L::c_MaxBattleSeconds, true, &duel->seconds) && duel->seconds != 0 &&
        UIntField(node, "period", 3600000, false, &duel->periodMs) && LoadArenaRival(node, false, &duel->rival);
    if (!fields) {
        *error = path + ": <duel> needs gate, scene, heroX, heroY, the rival's id, x, y, hits of 1 to 1000, "
                        "seconds of 1 to 3600, a period of at most an hour and the rival's name, profession 1..3, "
                        "14 stats and skill triples";
        return false;
    }
    for (const auto& step : node.m_Nodes) {
        if (!step || !NameIs(*step, "walk")) continue;
        int32_t x = 0, y = 0;
        if (duel->walk.size() >= L::c_MaxRoute || !IntField(*step, "x", 0, INT32_MAX, true, &x) ||
            !IntField(*step, "y", 0, INT32_MAX, true, &y)) {
            *error = path + ": up to 32 <walk x= y=> of the duel's rival, at points of the map";
            return false;
        }
        duel->walk.emplace_back(x, y);
    }
    // Without a period the rival's steps would have no time between them. A duel without a walk
    // may leave the period at 0.
    if (!duel->walk.empty() && duel->periodMs == 0) {
        *error = path + ": the duel's rival walks with a period above 0";
        return false;
    }
    // The client reports the talk (82) only for an NPC with flag 0x20.
    const auto npc = std::find_if(world.town.units.begin(), world.town.units.end(),
                                  [duel](const WorldTownUnit& u) { return u.npc && u.unitId == duel->gateUnit; });
    // The NPC must not be the gate to the stage or to the world boss. The boss's gate is compared
    // only when there is a boss, since its field says nothing otherwise.
    if (npc == world.town.units.end() || (npc->flags & 0x20u) == 0 || duel->gateUnit == world.battle.gateUnit ||
        (world.worldBoss.Present() && duel->gateUnit == world.worldBoss.gateUnit)) {
        *error = path + ": the duel's gate needs a town NPC with flag 32 other than the stage's and the world boss's";
        return false;
    }
    return true;
}

// The rank awards as the client reads them: a title row, then "rank,copper,
// item GUID" rows; the item is looked up in the item table.
bool LoadRankAwards(const std::string& path, const DevWorld& world, std::vector<WorldRankAward>* out,
                    std::string* error) {
    std::string text;
    bool present = false;
    if (!ReadWorldFile(path, &present, &text)) {
        *error = CannotRead(path);
        return false;
    }
    size_t at = 0;
    // The first line is skipped whatever it holds. Blank lines after it are skipped too, so a
    // trailing line break is no error.
    bool title = true;
    while (present && at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (title || line.empty()) {
            title = false;
            continue;
        }
        std::vector<std::string> cells;
        size_t from = 0;
        for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
            cells.push_back(line.substr(from, comma - from));
        cells.push_back(line.substr(from));
        WorldRankAward award;
        uint64_t rank = 0, copper = 0;
        // The number of cells is tested before cells[1] is used. An empty copper cell means 0, but
        // the rank has to be there and above 0.
        bool ok = out->size() < Limits::c_MaxRankAwards && cells.size() >= 2 &&
                  ParseU64(cells[0].c_str(), 0x7FFFFFFF, &rank) && rank != 0 &&
                  (cells[1].empty() || ParseU64(cells[1].c_str(), 0x7FFFFFFF, &copper));
        // The item is optional: "1,5000" is a full row with itemId at its default. A GUID that is
        // given has to be in the item table, or the file is refused.
        if (ok && cells.size() >= 3 && !cells[2].empty()) {
            const auto item = world.itemIds.find(UpperCase(cells[2]));
            ok = item != world.itemIds.end();
            if (ok) award.itemId = item->second;
        }
        if (!ok) {
            *error = path + ": up to 32 rows of a rank above 0, copper and an item of db/itemattribute.xml";
            return false;
        }
        award.rank = static_cast<uint32_t>(rank);
        award.copper = static_cast<uint32_t>(copper);
        out->push_back(award);
    }
    return true;
}

// The paid arena chest's gold by award position: AwardCustomCoin of the
// client's arena award table in id order. No table: no price.
bool LoadChestPrices(const std::string& path, std::vector<uint32_t>* out, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    // Id and price are held as pairs so that sorting puts the rows in id order whatever their
    // order in the file. After that the ids are dropped, and a price's place in *out is the award
    // position that ChestPrice works out.
    std::vector<std::pair<uint32_t, uint32_t>> rows;  // id, price
    for (const auto& item : doc.m_Nodes) {
        if (!item || !NameIs(*item, "item")) continue;
        uint32_t id = 0, price = 0;
        if (rows.size() >= Limits::c_MaxArenaAwardRows || !UIntField(*item, "ID", 0xFFFFFFFFull, true, &id) ||
            !UIntField(*item, "AwardCustomCoin", 0x7FFFFFFFull, false, &price)) {
            *error = path + ": up to 64 <item ID= AwardCustomCoin=> rows";
            return false;
        }
        rows.emplace_back(id, price);
    }
    std::sort(rows.begin(), rows.end());
    for (const auto& row : rows) out->push_back(row.second);
    return true;
}

// Loads the ladder, rankings, pets, chests and duel from arena.xml and then two tables of the
// client. Those tables are read only here, so a world without arena.xml has neither rank awards
// nor chest prices. The town, the stage and the boss must be loaded before, as LoadDuel compares
// the gates.
bool LoadArena(const std::string& path, const XmlNode& doc, const DevWorld& world, WorldArena* arena,
               std::string* error) {
    typedef Limits L;
    uint32_t reset = 0;
    const bool fields =
        UIntField(doc, "hero", 0x7FFFFFFFull, true, &arena->heroBattleId) && arena->heroBattleId > 1 &&
        UIntField(doc, "scene", 0xFFFFFFFFull, true, &arena->sceneId) && arena->sceneId != 0 &&
        UIntField(doc, "seconds", L::c_MaxBattleSeconds, true, &arena->seconds) && arena->seconds != 0 &&
        UIntField(doc, "rivalHits", L::c_MaxHits, true, &arena->rivalHits) && arena->rivalHits != 0 &&
        UIntField(doc, "heroHits", L::c_MaxHits, true, &arena->heroHits) && arena->heroHits != 0 &&
        UIntField(doc, "cooldown", L::c_MaxArenaSecs, false, &arena->cooldownSecs) &&
        UIntField(doc, "refresh", L::c_MaxArenaSecs, true, &arena->refreshSecs) && arena->refreshSecs != 0 &&
        UIntField(doc, "coin", 0x7FFFFFFFull, false, &arena->coin) &&
        UIntField(doc, "buyLimit", 1000, false, &arena->buyLimit) &&
        UIntField(doc, "resetCooldown", 1, false, &reset) && UIntField(doc, "fashion", 255, false, &arena->heroFashion);
    if (!fields) {
        *error = path + ": <arena> needs hero (a battle id above 1: the rival is 1), scene, seconds of 1 to 3600, "
                        "rivalHits and heroHits of 1 to 1000 and a refresh of 1 s to a week (cooldown too)";
        return false;
    }
    arena->resetCooldown = reset != 0;
    for (const auto& child : doc.m_Nodes) {
        if (!child) continue;
        if (NameIs(*child, "npc") || NameIs(*child, "player")) {
            WorldArenaRival r;
            // NPCs and players stand in one ladder in file order, so the order of the elements is
            // the order of the places.
            if (arena->ladder.size() >= L::c_MaxArenaRivals || !LoadArenaRival(*child, NameIs(*child, "npc"), &r)) {
                *error = path + ": up to 64 ladder places; an <npc> needs npc and name, a <player> name, profession "
                                "1..3, 14 stats and skill triples (up to 10)";
                return false;
            }
            arena->ladder.push_back(std::move(r));
        } else if (NameIs(*child, "history")) {
            std::string line;
            if (arena->history.size() >= L::c_MaxHistory || !TextAttr(*child, "text", L::c_MaxText, true, &line)) {
                *error = path + ": up to 6 <history text=> lines";
                return false;
            }
            arena->history.push_back(std::move(line));
        } else if (NameIs(*child, "ranking")) {
            uint32_t kind = 0;
            // The limit of 2 is tested first and keeps the index within rankings. A kind already
            // filled is refused; one that was given without rows has left no trace and may come
            // again.
            if (!UIntField(*child, "kind", 2, true, &kind) || !arena->rankings[kind].empty()) {
                *error = path + ": a <ranking> of kind 0, 1 or 2, each once";
                return false;
            }
            for (const auto& row : child->m_Nodes) {
                if (!row || !NameIs(*row, "row")) continue;
                WorldRankingRow r;
                if (arena->rankings[kind].size() >= L::c_MaxRankingRows || !LoadRankingRow(*row, &r)) {
                    *error = path + ": up to 64 ranking <row name= value=> (profession 1..3)";
                    return false;
                }
                arena->rankings[kind].push_back(std::move(r));
            }
        } else if (NameIs(*child, "pets")) {
            if (!UIntField(*child, "mine", 0x7FFFFFFFull, false, &arena->petRank)) {
                *error = path + ": <pets mine=> is the hero's pet's place";
                return false;
            }
            for (const auto& row : child->m_Nodes) {
                if (!row || !NameIs(*row, "row")) continue;
                WorldPetRow r;
                if (arena->pets.size() >= L::c_MaxRankingRows || !LoadPetRow(*row, &r)) {
                    *error = path + ": up to 64 pet <row owner= pet= value=> (quality 0..5)";
                    return false;
                }
                arena->pets.push_back(std::move(r));
            }
        } else if (NameIs(*child, "chests")) {
            if (!LoadChests(*child, &arena->chests)) {
                *error = path + ": <chests> takes normal and gold item lists (item, count)";
                return false;
            }
        } else if (NameIs(*child, "duel")) {
            // LoadDuel accepts no gate of 0, so a gateUnit other than 0 shows that a duel was read
            // before.
            if (arena->duel.gateUnit != 0) {
                *error = path + ": one <duel>";
                return false;
            }
            // LoadDuel writes its own message, so *error is passed through unchanged.
            if (!LoadDuel(path, *child, world, &arena->duel, error)) return false;
        }
    }
    if (arena->ladder.empty()) {
        *error = path + ": the ladder needs at least one <npc> or <player>";
        return false;
    }
    return LoadRankAwards(world.dir + "../db/csv/athletics_top_list_award.csv", world, &arena->awards, error) &&
           LoadChestPrices(world.dir + "../db/athleticsawardattribute.xml", &arena->chestPrices, error);
}

// With the buddy table there, the hero's buddies must be in it.
bool CheckHeroBuddies(const DevWorld& world, std::string* error) {
    // A world without the table cannot be checked and passes.
    if (world.buddyGuids.empty()) return true;
    for (const WorldBuddy& b : world.hero.buddies) {
        if (world.buddyGuids.count(b.record)) continue;
        *error = world.dir + "hero.xml: buddy " + std::to_string(b.record) + " is not in db/buddyattribute.xml";
        return false;
    }
    return true;
}

// With the item table there, the stage's items must be in it.
bool CheckStageItems(const DevWorld& world, std::string* error) {
    if (world.items.empty()) return true;
    // Pointers to the world's own lists, gathered so that a single loop can check them all. They
    // hold because the world is const here. The arena's chests are among them, so this has to run
    // after arena.xml is loaded.
    std::vector<const std::vector<WorldItemCount>*> lists;
    for (const WorldBattleLevel& level : world.battle.levels) {
        lists.push_back(&level.drops);
        lists.push_back(&level.chests.normalSet);
        lists.push_back(&level.chests.goldSet);
    }
    for (const WorldBattleBox& box : world.battle.boxes) lists.push_back(&box.items);
    lists.push_back(&world.arena.chests.normalSet);
    lists.push_back(&world.arena.chests.goldSet);
    for (const std::vector<WorldItemCount>* list : lists) {
        for (const WorldItemCount& ic : *list) {
            if (world.items.count(ic.itemId)) continue;
            *error = world.dir + "battle.xml: item " + std::to_string(ic.itemId) +
                     " is not in db/itemattribute.xml";
            return false;
        }
    }
    return true;
}

bool LoadTips(const std::string& path, const XmlNode& doc, DevWorld* world, std::string* error) {
    typedef Limits L;
    // A flag of its own, because a <mail> without entries leaves nothing in world->mail that would
    // show it was there.
    bool mailSeen = false;
    for (const auto& child : doc.m_Nodes) {
        if (!child) continue;
        if (NameIs(*child, "tip")) {
            if (world->tips.size() >= L::c_MaxTips) {
                *error = path + ": more than 64 tips";
                return false;
            }
            WorldTip t;
            if (!UIntField(*child, "id", UINT64_MAX, true, &t.id) ||
                !UIntField(*child, "flag", 255, false, &t.flag) ||
                !TextAttr(*child, "kind", L::c_MaxName, true, &t.kind) ||
                !TextAttr(*child, "data1", L::c_MaxText, false, &t.data1) ||
                !TextAttr(*child, "data2", L::c_MaxText, false, &t.data2) ||
                !TextAttr(*child, "data3", L::c_MaxText, false, &t.data3)) {
                *error = path + ": a tip needs a 64-bit id, a kind, a flag 0..255 and texts up to 1024 bytes";
                return false;
            }
            world->tips.push_back(std::move(t));
        } else if (NameIs(*child, "mail")) {
            if (mailSeen) {
                *error = path + ": more than one <mail>";
                return false;
            }
            mailSeen = true;
            if (!UIntField(*child, "refresh", 255, false, &world->mailRefresh)) {
                *error = path + ": mail refresh is 0..255";
                return false;
            }
            for (const auto& e : child->m_Nodes) {
                if (!e || !NameIs(*e, "entry")) continue;
                if (world->mail.size() >= L::c_MaxMail) {
                    *error = path + ": more than 256 mail entries";
                    return false;
                }
                WorldMail m;
                // Ids are limited to 0 and above, so the cast to an unsigned tip id in
                // MailNoticeFrame keeps their value.
                if (!IntField(*e, "id", 0, INT64_MAX, true, &m.id) ||
                    !TextAttr(*e, "kind", L::c_MaxName, true, &m.kind) ||
                    !TextAttr(*e, "data", L::c_MaxText, false, &m.data) ||
                    !TextAttr(*e, "text", L::c_MaxText, false, &m.text) ||
                    !TextAttr(*e, "attachments", L::c_MaxText, false, &m.attachmentText)) {
                    *error = path + ": a mail entry needs an id 0.." + std::to_string(INT64_MAX) +
                             ", a kind and texts (data, text, attachments) up to 1024 bytes";
                    return false;
                }
                std::string why;
                // The attachments are kept in two forms: the text, which MailNoticeFrame sends as
                // it stands, and the parsed list. Whether the items exist is checked later by
                // CheckMailItems, as the item table is not loaded yet.
                if (!ParseMailAttachments(m.attachmentText, &m.attachments, &why)) {
                    *error = path + ": mail " + std::to_string(m.id) + " attachments: " + why;
                    return false;
                }
                world->mail.push_back(std::move(m));
            }
        }
    }
    return true;
}

// Every frame the world can be served in must fit; found out at start
// rather than when the client asks.
bool CheckFramesFit(const DevWorld& world, std::string* error) {
    // Builds the frames once and throws them away; an empty one means the data does not fit. The
    // message names the file and, where there are several records, the one to shorten.
    if (world.hasHero) {
        const std::string path = world.dir + "hero.xml";
        if (LoadHeroFrame(world).empty() || EnterSceneFrame(world).empty()) {
            *error = path + ": the hero does not fit one frame";
            return false;
        }
        for (const WorldUnit& u : world.hero.units) {
            // Goes through every wallet of every unit, since a large item text makes just its own
            // page fail.
            for (unsigned w = 0; w < WorldUnit::c_WalletCount; ++w) {
                for (const DevFrame& f : WalletPageFrames(world, u.unit, w)) {
                    if (f.empty()) {
                        *error = path + ": a page of wallet " + std::to_string(w) + " of unit " +
                                 std::to_string(u.unit) + " does not fit one frame";
                        return false;
                    }
                }
            }
        }
    }
    for (const WorldSubject& s : world.subjects) {
        // The sequence numbers are not known yet, so the largest that the packet's short fields
        // hold are used.
        if (SubjectPageFrame(s, 0x7FFF, 0x7FFF).empty()) {
            *error = world.dir + "subjects.xml: subject " + s.name + " does not fit one frame";
            return false;
        }
    }
    for (const DevFrame& f : TipFrames(world)) {
        if (f.empty()) {
            *error = world.dir + "tips.xml: a tip does not fit one frame";
            return false;
        }
    }
    // Tested with the full list, which is the longest it can be: leaving out mails later only
    // makes the frame shorter.
    if (MailListFrame(world, 1).empty()) {
        *error = world.dir + "tips.xml: the mail list does not fit one frame";
        return false;
    }
    for (const WorldMail& m : world.mail) {
        if (MailNoticeFrame(m).empty()) {
            *error = world.dir + "tips.xml: mail " + std::to_string(m.id) + " does not fit one frame";
            return false;
        }
    }
    return true;
}

// With the item table there, the items mails bring must be bag items of it.
bool CheckMailItems(const DevWorld& world, std::string* error) {
    if (world.items.empty()) return true;
    for (const WorldMail& m : world.mail) {
        for (const WorldMailAttachment& a : m.attachments) {
            if (a.kind != WorldMailAttachment::kItem) continue;
            // Two steps, from the GUID to the id and from the id to the record; a GUID that is not
            // found gives items.end() and fails the test below. a.guid is looked up as it stands,
            // so it has to be in the upper case of the keys.
            const auto id = world.itemIds.find(a.guid);
            const auto item = id == world.itemIds.end() ? world.items.end() : world.items.find(id->second);
            if (item != world.items.end() && item->second.wallet == 1) continue;
            *error = world.dir + "tips.xml: mail " + std::to_string(m.id) + " brings item " + a.guid +
                     ", not a bag item of db/itemattribute.xml";
            return false;
        }
    }
    return true;
}

}  // namespace devworld_detail

// Ranks 1 to 50 each have a price of their own and the ranks after them share one per band: rank 7
// is position 6, rank 80 position 50, rank 250 position 52, and anything past 600 position 54.
// Rank 0 is treated like rank 1.
uint32_t WorldArena::ChestPrice(uint32_t rank) const {
    if (chestPrices.empty()) return 0;
    size_t position = rank <= 1     ? 0
                      : rank <= 50  ? rank - 1
                      : rank <= 100 ? 50
                      : rank <= 200 ? 51
                      : rank <= 300 ? 52
                      : rank <= 600 ? 53
                                    : 54;
    // A shorter table gives its last price to the places beyond it: with 10 prices, rank 40 asks
    // for position 39 and gets position 9.
    if (position >= chestPrices.size()) position = chestPrices.size() - 1;
    return chestPrices[position];
}

// n counts from 0 and picks the percentage: a gold of 50 with percents 100 and 150 costs 75 for n
// = 1. Past the end of the list the result is 0, so a caller has to tell by n whether there is
// another time to buy. The product is made in 64 bits because a 31-bit price times 1000 does not
// fit 32, and the division rounds down.
uint32_t WorldBattleChests::GoldPrice(uint32_t n) const {
    if (!addTimes || n >= percents.size()) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(gold) * percents[n] / 100);
}

// The same reckoning as GoldPrice from the copper base, with the same percentages and the same 0
// past their end.
uint32_t WorldBattleChests::CopperPrice(uint32_t n) const {
    if (!addTimes || n >= percents.size()) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(copper) * percents[n] / 100);
}

// Null when the level has no box. LoadBattle keeps the boxes' levels distinct, so the first match
// is the only one.
const WorldBattleBox* WorldBattle::FindBox(uint32_t level) const {
    for (const WorldBattleBox& box : boxes)
        if (box.levelId == level) return &box;
    return nullptr;
}

// LoadBattle also calls this while it loads, to check the gate, which works because the levels are
// in place by then. The pointer leads into levels and holds until that vector changes.
const WorldBattleLevel* WorldBattle::FindLevel(uint32_t id) const {
    for (const WorldBattleLevel& level : levels)
        if (level.levelId == id) return &level;
    return nullptr;
}

const WorldSkill* DevWorld::FindSkill(uint32_t id) const {
    for (const WorldSkill& s : skills)
        if (s.id == id) return &s;
    return nullptr;
}

// Builds the skill page of a new hero from the profession's starting skills, leaving out those the
// level or profession does not allow. An empty string means there is no page: the profession is
// unknown or no skill is left.
std::string DevWorld::StartSkillPage(uint32_t profession, uint32_t level) const {
    const auto found = startSkills.find(profession);
    if (found == startSkills.end()) return std::string();
    std::vector<uint32_t> allowed;
    for (uint32_t id : found->second) {
        const WorldSkill* s = FindSkill(id);
        // requireProf has a bit for each profession, so profession 2 needs bit value 4. The & 31
        // keeps the shift inside 32 bits, as professions up to 255 are accepted and a larger shift
        // would be undefined.
        if (s && s->requireLevel <= level && (s->requireProf & (1u << (profession & 31u))) != 0) allowed.push_back(id);
    }
    if (allowed.empty()) return std::string();
    std::string active, keys;
    for (size_t i = 0; i < allowed.size(); ++i) {
        active += (i ? ";" : "") + std::to_string(allowed[i]);
        // All skills are listed in Active, but only the first five get a key. Skills 11 and 12
        // give Active="11;12" c0="11" c1="12".
        if (i < 5) keys += " c" + std::to_string(i) + "=\"" + std::to_string(allowed[i]) + "\"";
    }
    return "<Skill Active=\"" + active + "\" Passive=\"\"" + keys + "/>";
}

// Writes the layout that CompletedMissions and LoadAcceptedMissions read: the completed missions
// as base64 bits in the element's text, then an M child for each accepted one.
std::string DevWorld::MissionPage(const std::map<uint32_t, int32_t>& accepted,
                                  const std::set<uint32_t>& completed) {
    std::vector<unsigned char> bits;
    for (uint32_t id : completed) {
        // Ids above the limit are left out, which also bounds the size of the bit field.
        if (id > DevWorldLimits::c_MaxMissionId) continue;
        if (bits.size() <= id / 8) bits.resize(id / 8 + 1, 0);
        // Mission 19 is bit 19 % 8 = 3 of byte 19 / 8 = 2. The | keeps the bits of other missions
        // in the same byte.
        bits[id / 8] = static_cast<unsigned char>(bits[id / 8] | (1u << (id % 8)));
    }
    std::string xml = "<Mission>" + devworld_detail::PageText(bits);
    for (const auto& m : accepted)
        xml += "<M ID=\"" + std::to_string(m.first) + "\" R=\"" + std::to_string(m.second) + "\"/>";
    return xml + "</Mission>";
}

// The reverse of ScheduleGrades. Level 4 with grade 3 goes to byte (4 - 1) / 2 = 1 and, since (4 -
// 1) % 2 is 1, into the high half, which gives 0x30.
std::string DevWorld::SchedulePage(const std::map<uint32_t, uint32_t>& grades) {
    std::vector<unsigned char> nibbles;
    for (const auto& g : grades) {
        // Level 0 has no place and would wrap in the subtraction below. A grade of 0 needs no
        // entry, as bytes that are not set already say so.
        if (g.first == 0 || g.first > DevWorldLimits::c_MaxStageLevel || (g.second & 0xFu) == 0) continue;
        const uint32_t at = (g.first - 1) / 2;
        if (nibbles.size() <= at) nibbles.resize(at + 1, 0);
        nibbles[at] =
            static_cast<unsigned char>(nibbles[at] | ((g.second & 0xFu) << (4 * ((g.first - 1) % 2))));
    }
    return "<BattleSchedule>" + devworld_detail::PageText(nibbles) + "</BattleSchedule>";
}

const WorldSubject* DevWorld::FindSubject(const std::string& name) const {
    for (const WorldSubject& s : subjects)
        if (s.name == name) return &s;
    return nullptr;
}

// The world belongs to newHeroWorlds; the pointer is for use while this world lives. Null when the
// profession is unknown or no world could be made for it at the load.
const DevWorld* DevWorld::NewHeroWorld(uint32_t profession) const {
    const auto found = newHeroWorlds.find(profession);
    return found == newHeroWorlds.end() ? nullptr : found->second.get();
}

const WorldMail* DevWorld::FindMail(int64_t id) const {
    for (const WorldMail& m : mail)
        if (m.id == id) return &m;
    return nullptr;
}

const WorldTip* DevWorld::FindTip(uint64_t id) const {
    for (const WorldTip& t : tips)
        if (t.id == id) return &t;
    return nullptr;
}

// hasHero is asked first, so without a hero.xml no unit is found, and WalletPageFrames then
// answers as for an unknown unit.
const WorldUnit* DevWorld::FindUnit(unsigned unit) const {
    if (!hasHero) return nullptr;
    for (const WorldUnit& u : hero.units)
        if (u.unit == unit) return &u;
    return nullptr;
}

// Works on a local world that is moved to *out at the very end, so a failure leaves the caller's
// world as it was. Each block reads one file: a missing one is passed over and keeps its defaults,
// a bad one ends the load. The order of the blocks must be kept, since later ones look up records
// of earlier ones.
bool LoadDevWorld(const std::string& dir, DevWorld* out, std::string* error) {
    namespace d = devworld_detail;
    DevWorld world;
    // Makes sure of one slash at the end, because file names are simply appended from here on: "w"
    // and "w/" both become "w/". An empty dir stays empty and means the current folder.
    world.dir = dir + (dir.empty() || dir.back() == '/' ? "" : "/");
    if (!d::CheckTablesReadable(world.dir + "../db", error)) return false;
    bool present = false;
    {
        const std::string path = world.dir + "hero.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "hero", &doc, &present, error)) return false;
        if (present && !d::LoadHero(path, doc, &world.hero, error)) return false;
        world.hasHero = present;
    }
    if (world.hasHero) {
        // Rows of level, experience; a world without the table keeps its levels.
        const std::string path = world.dir + "../db/csv/level.csv";
        // One row more than the highest level, for the header that the loop below skips.
        const std::vector<std::vector<std::string>> rows = d::CsvRows(path, d::c_MaxHeroLevels + 1);
        for (size_t i = 1; i < rows.size(); ++i) {
            // A blank line is a row with one empty cell. Without this test it would fail, because
            // it has no second column.
            if (rows[i].size() == 1 && rows[i][0].empty()) continue;
            uint32_t level = 0;
            uint32_t exp = 0;
            if (!d::CsvCell(rows[i], 0, d::c_MaxHeroLevels, &level) || !d::CsvCell(rows[i], 1, 0x7FFFFFFF, &exp)) {
                *error = path + ": rows of level (up to " + std::to_string(d::c_MaxHeroLevels) +
                         "), experience (up to 2147483647)";
                return false;
            }
            // The table is indexed by level, so it grows to level + 1 entries, and levels the file
            // leaves out have 0. The limit in CsvCell above bounds the growth. A level given twice
            // keeps its last value.
            if (world.heroLevelExp.size() <= level) world.heroLevelExp.resize(level + 1, 0);
            world.heroLevelExp[level] = exp;
        }
    }
    {
        const std::string path = world.dir + "subjects.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "subjects", &doc, &present, error)) return false;
        if (present && !d::LoadSubjects(path, doc, &world, error)) return false;
    }
    {
        const std::string path = world.dir + "items.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "items", &doc, &present, error)) return false;
        if (present && !d::LoadItems(path, doc, &world, error)) return false;
    }
    {
        const std::string path = world.dir + "town.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "town", &doc, &present, error)) return false;
        if (present && !d::LoadTown(path, doc, &world.town, error)) return false;
        // The chat is read from the same document, so it has to happen while doc is alive and
        // after the town's units are in.
        if (present && !LoadWorldChat(path, doc, &world, error)) return false;
    }
    {
        const std::string path = world.dir + "town2.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "town", &doc, &present, error)) return false;
        // The second town is read into a value of its own and added to otherTowns, so it cannot
        // mix with the units of the first. Its scene must be named here, while LoadTown alone lets
        // it be left out.
        WorldTown other;
        if (present && !d::LoadTown(path, doc, &other, error)) return false;
        if (present && other.scene.empty()) {
            *error = path + ": <town> needs the scene it stands in";
            return false;
        }
        if (present) world.otherTowns.push_back(std::move(other));
    }
    {
        // After the town: its gate is one of the town's NPCs.
        const std::string path = world.dir + "battle.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "battle", &doc, &present, error)) return false;
        if (present && !d::LoadBattle(path, doc, world.town, &world.battle, error)) return false;
    }
    {
        // After the town and the stage: its gate is one of the town's NPCs, not the stage's.
        const std::string path = world.dir + "worldboss.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "worldboss", &doc, &present, error)) return false;
        if (present && !d::LoadWorldBoss(path, doc, world, &world.worldBoss, error)) return false;
    }
    {
        // Read before the item table, so mail attachments are only parsed here; CheckMailItems
        // compares them with the table at the end.
        const std::string path = world.dir + "tips.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "tips", &doc, &present, error)) return false;
        if (present && !d::LoadTips(path, doc, &world, error)) return false;
    }
    {
        // The client's own table, from the bundle the world folder sits in.
        const std::string path = world.dir + "../db/skillattribute.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
        if (present && !d::LoadSkills(path, doc, &world.skills, error)) return false;
    }
    {
        // Has to stay ahead of the missions, the professions and the arena, which turn GUIDs into
        // item ids through world.itemIds as they are read.
        const std::string path = world.dir + "../db/itemattribute.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
        if (present && !d::LoadItemTable(path, doc, &world, error)) return false;
    }
    {
        // With the item table: the awards name items by GUID.
        const std::string path = world.dir + "../db/missionattribute.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
        if (present && !d::LoadMissionAwards(path, doc, &world, error)) return false;
    }
    {
        // After the skill and item tables: the records name both.
        const std::string path = world.dir + "../db/heroattribute.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
        if (present && !d::LoadProfessions(path, doc, &world, error)) return false;
    }
    {
        const std::string path = world.dir + "../db/buddyattribute.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
        if (present && !d::LoadBuddyTable(path, doc, &world, error)) return false;
    }
    {
        const std::string path = world.dir + "../db/fashionattribute.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
        if (present && !d::LoadFashionTable(path, doc, &world, error)) return false;
    }
    // With the item table: advance materials are items.
    if (!LoadWorldForge(&world, error)) return false;
    // With the item table: what is sold must be an item.
    if (!LoadWorldShop(&world, error)) return false;
    // After the town and its <chat>: the guilds name its players.
    if (!LoadWorldGuild(&world, error)) return false;
    // After the subject pages and the town.
    if (!LoadWorldHome(&world, error)) return false;
    // With the item table: the re-roll's material is an item.
    if (!LoadWorldPets(&world, error)) return false;
    // After the hero and the subject pages.
    if (!LoadWorldCulture(&world, error)) return false;
    if (!LoadWorldCombat(&world, error)) return false;
    {
        // With the item and skill tables: gifts and entries name them. Tables
        // that cannot be read leave every gift and purchase refused.
        std::string unread;
        // On failure the value is replaced by an empty one, so nothing read before the fault stays
        // behind. The message in unread is not passed on, and the load continues.
        if (!LoadWorldFamous(world, &world.famous, &unread)) world.famous = WorldFamous();
    }
    {
        // After the town and both gates, and with the item table for the awards.
        const std::string path = world.dir + "arena.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "arena", &doc, &present, error)) return false;
        if (present && !d::LoadArena(path, doc, world, &world.arena, error)) return false;
    }
    // The checks across files come last, when the parts they compare are all in place.
    if (!d::CheckStageItems(world, error)) return false;
    if (!d::CheckHeroBuddies(world, error)) return false;
    if (!d::CheckMailItems(world, error)) return false;
    if (!d::CheckFramesFit(world, error)) return false;
    // One ready world per profession, made from the checked world. A profession for which this
    // fails gets no entry, and NewHeroWorld then returns null for it.
    for (const auto& p : world.professions) {
        auto start = std::make_shared<DevWorld>();
        if (MakeNewHeroWorld(world, p.first, start.get())) world.newHeroWorlds[p.first] = std::move(start);
    }
    *out = std::move(world);
    return true;
}

// ---- frames ----

DevFrame LoadHeroFrame(const DevWorld& world) {
    return LoadHeroFrame(world.hero);
}

// Takes a hero on its own, so that a hero that is not the world's can be sent as well. The
// snapshot goes out as the text that was loaded.
DevFrame LoadHeroFrame(const WorldHero& h) {
    namespace d = devworld_detail;
    Tessarine::NetPacket_LoadHero p(40);
    p.roleName = d::XStr(h.roleName);
    p.showName = d::XStr(h.showName);
    // The field has seven bits for the profession; LoadHero accepts 127 at most, so nothing is
    // lost for a hero from the file.
    p.profession = static_cast<unsigned char>(h.profession & 0x7F);
    p.currency0 = h.currency0;
    p.currency1 = h.currency1;
    p.level = h.level;
    p.xml = d::XStr(h.snapshot);
    p.serverNumber = h.serverNumber;
    p.guid = h.guid;
    p.paymentText = d::XStr(h.paymentText);
    p.secondText = d::XStr(h.secondText);
    return d::FrameOf(p);
}

std::vector<DevFrame> WalletPageFrames(const DevWorld& world, unsigned unit, unsigned wallet) {
    return WalletPageFrames(world.FindUnit(unit), unit, wallet);
}

// Answers a request for one wallet: its goods in pages, then a frame that says the wallet is
// complete. u may be null, which gives a single frame that speaks for all wallets instead.
std::vector<DevFrame> WalletPageFrames(const WorldUnit* u, unsigned unit, unsigned wallet) {
    namespace d = devworld_detail;
    typedef Tessarine::NetPacket_WalletSynchClient Page;
    std::vector<DevFrame> frames;
    // c_AllWalletsUnit is a marker in the unit field and not a unit, so a request with that number
    // or a higher one is treated like an unknown unit. Below it the casts to a byte keep the
    // value.
    if (unit >= Page::c_AllWalletsUnit) u = nullptr;
    if (!u) {
        Page all(67);
        all.unit = Page::c_AllWalletsUnit;
        frames.push_back(d::FrameOf(all));
        return frames;
    }
    wallet &= 0x7F;
    // A wallet number beyond the hero's wallets has no goods to send but still gets the closing
    // frame, so the request does not go without an answer.
    if (wallet < WorldUnit::c_WalletCount) {
        const std::vector<WorldGoods>& goods = u->wallets[wallet];
        // Steps by the most goods a page holds: a wallet with c_MaxGoods + 1 goods makes two
        // pages, the second with one item. An empty wallet makes none.
        for (size_t first = 0; first < goods.size(); first += Page::c_MaxGoods) {
            Page page(67);
            page.unit = static_cast<unsigned char>(unit);
            page.wallet = static_cast<unsigned char>(wallet);
            page.count = static_cast<unsigned int>(std::min<size_t>(Page::c_MaxGoods, goods.size() - first));
            for (unsigned i = 0; i < page.count; ++i) {
                const WorldGoods& g = goods[first + i];
                page.goods[i].itemId = g.itemId;
                page.goods[i].slot = g.slot;
                page.goods[i].count = g.count;
                page.goods[i].xml = d::XStr(g.xml);
            }
            frames.push_back(d::FrameOf(page));
        }
    }
    // The last frame carries no goods and has the complete bit set on the wallet number. Its place
    // at the end matters, since it closes the pages sent before it.
    Page complete(67);
    complete.unit = static_cast<unsigned char>(unit);
    complete.wallet = static_cast<unsigned char>(wallet | Page::c_WalletCompleteBit);
    frames.push_back(d::FrameOf(complete));
    return frames;
}

DevFrame PaymentUserIdFrame(const std::string& uid) {
    Tessarine::NetPacket_StringString p(12);
    p.str1 = devworld_detail::XStr("pay-" + uid);
    return devworld_detail::FrameOf(p);
}

// The sequence numbers are cut to 16 bits, so callers have to stay within a short. A pair of -1 is
// taken by SubjectEndFrame.
DevFrame SubjectPageFrame(const WorldSubject& subject, int sequenceA, int sequenceB) {
    namespace d = devworld_detail;
    Tessarine::NetPacket_SynchSubject p(41);
    p.sequenceA = static_cast<short>(sequenceA);
    p.sequenceB = static_cast<short>(sequenceB);
    p.name = d::XStr(subject.name);
    p.xml = d::XStr(subject.xml);
    return d::FrameOf(p);
}

// The same packet as a page, told apart by both sequence numbers being -1; name and text are not
// set.
DevFrame SubjectEndFrame() {
    Tessarine::NetPacket_SynchSubject p(41);
    p.sequenceA = -1;
    p.sequenceB = -1;
    return devworld_detail::FrameOf(p);
}

DevFrame TipFrame(const WorldTip& t) {
    namespace d = devworld_detail;
    Tessarine::NetPacket_Tipinfo p(135);
    p.tipId = t.id;
    p.flag = static_cast<unsigned char>(t.flag);
    p.kind = d::XStr(t.kind);
    p.data1 = d::XStr(t.data1);
    p.data2 = d::XStr(t.data2);
    p.data3 = d::XStr(t.data3);
    return d::FrameOf(p);
}

// skip names the tips to leave out, and null sends them all. A tip that cannot be written gives an
// empty frame in the list instead of being dropped, which is what CheckFramesFit looks for.
std::vector<DevFrame> TipFrames(const DevWorld& world, const std::set<uint64_t>* skip) {
    std::vector<DevFrame> frames;
    for (const WorldTip& t : world.tips) {
        if (skip && skip->count(t.id)) continue;
        frames.push_back(TipFrame(t));
    }
    return frames;
}

// Lists each mail with its id, kind and data alone; the text and the attachments go out with
// MailNoticeFrame. skip works as in TipFrames, and refresh is cut to one byte.
DevFrame MailListFrame(const DevWorld& world, unsigned refresh, const std::set<int64_t>* skip) {
    namespace d = devworld_detail;
    Tessarine::NetPacket_MailList p(137);
    for (const WorldMail& m : world.mail) {
        if (skip && skip->count(m.id)) continue;
        Tessarine::MailListUnit e;
        e.id = m.id;
        e.kind = d::XStr(m.kind);
        e.data = d::XStr(m.data);
        p.entries.push_back(e);
    }
    p.refresh = static_cast<unsigned char>(refresh);
    return d::FrameOf(p);
}

// A single mail travels in the same packet as a tip, with the mail's id in the tip's place, so
// data1 to data3 hold its data, text and attachments in that order.
DevFrame MailNoticeFrame(const WorldMail& mail) {
    namespace d = devworld_detail;
    Tessarine::NetPacket_Tipinfo p(135);
    p.tipId = static_cast<uint64_t>(mail.id);
    p.flag = 0;
    p.kind = d::XStr(mail.kind);
    p.data1 = d::XStr(mail.data);
    p.data2 = d::XStr(mail.text);
    p.data3 = d::XStr(mail.attachmentText);
    return d::FrameOf(p);
}

DevFrame EnterSceneFrame(const DevWorld& world) {
    return EnterSceneFrame(world.hero.entry);
}

DevFrame EnterSceneFrame(const WorldEntry& e) {
    namespace d = devworld_detail;
    Tessarine::NetPacket_EnterScene p(44);
    p.sceneName = d::XStr(e.scene);
    p.packKey = d::XStr(e.packKey);
    p.command = d::XStr(e.command);
    p.x = e.x;
    p.y = e.y;
    p.unitId = e.unitId;
    return d::FrameOf(p);
}

// ---- pushed files ----

bool IsPlainPushedFileName(const std::string& name) {
    // Accepts a relative name, with subfolders if wanted: "ui/a.png" passes. Two dots are refused
    // wherever they stand, so "a..b" is turned away too. A zero byte has to be refused since
    // c_str() would end the path there and another file than the one named would be opened.
    return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

PushedFileResult ReadPushedFile(const DevWorld& world, const std::string& name, std::string* bytes) {
    // Emptied before the first return, so a refused or missing file does not leave the bytes of an
    // earlier call with the caller.
    bytes->clear();
    if (!IsPlainPushedFileName(name)) return kPushedFileRefused;
    const std::string path = world.dir + "files/" + name;
    struct stat st;
    // Only regular files: a folder or a pipe is not a file to push.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kPushedFileMissing;
    // Tells a file that is too large from its size alone, without reading it. The bounded read
    // below applies the same limit again, because the file may have grown in between.
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > c_MaxPushedFileBytes)
        return kPushedFileTooLarge;
    switch (ReadBoundedFile(path, c_MaxPushedFileBytes, bytes)) {
        case kReadOk:
            return kPushedFileOk;
        case kReadTooLarge:
            return kPushedFileTooLarge;
        // A file that is there but cannot be read is reported as missing too; the result has no
        // value of its own for it.
        default:
            return kPushedFileMissing;
    }
}

// An NPC and a player are different packets, and npc decides which one is filled. The player's
// walk and worn goods are not part of this frame.
DevFrame TownUnitFrame(const WorldTownUnit& u) {
    namespace d = devworld_detail;
    if (u.npc) {
        Tessarine::NetPacket_LoadPopulace p(49);
        p.unitId = u.unitId;
        p.npcId = u.npcId;
        p.x = u.x;
        p.y = u.y;
        p.scale = u.scale;
        p.flags = static_cast<unsigned char>(u.flags);
        return d::FrameOf(p);
    }
    Tessarine::NetPacket_LoadPlayer p(48);
    p.unitId = u.unitId;
    p.level = u.level;
    p.x = u.x;
    p.y = u.y;
    p.roleName = d::XStr(u.roleName);
    p.showName = d::XStr(u.showName);
    p.guildName = d::XStr(u.guildName);
    p.profession = static_cast<unsigned char>(u.profession);
    p.carriedPetId = u.petId;
    p.petLabelValue = u.petLabel;
    p.fashionKind = u.fashion;
    p.vipLevel = u.vip;
    return d::FrameOf(p);
}

void PushPacket(std::vector<DevOutput>* out, Tessarine::NetPacket& packet) {
    Tessarine::NetWriteStream stream;
    // The entry is added before the packet is written, so each call adds exactly one output. If
    // the packet does not fit, that output stays in the list with an empty frame.
    out->push_back(DevOutput());
    if (packet.WriteFrame(stream)) out->back().frame.assign(stream.buffer.begin(), stream.buffer.end());
}

// Adds an output that has a note and no frame, so whoever sends the list has to expect entries
// without bytes.
void PushNote(std::vector<DevOutput>* out, const std::string& note) {
    out->push_back(DevOutput());
    out->back().note = note;
}

void PushInt(std::vector<DevOutput>* out, unsigned short id, int value) {
    Tessarine::NetPacket_Int packet(id);
    packet.n1 = value;
    PushPacket(out, packet);
}

void PushNull(std::vector<DevOutput>* out, unsigned short id) {
    Tessarine::NetPacket_Null packet(id);
    PushPacket(out, packet);
}

}  // namespace devserver
