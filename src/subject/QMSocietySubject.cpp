/*
 * Keeps friend and black-list records by player name and reports changes through the event and
 * toasts. Loading reads a page's elements straight into entries and raises one event at the end.
 * Later adds and refreshes pass through Store, which compares the old record with the new one
 * before overwriting it and so picks the event; removal has its own path. Initialize must come
 * before loading, which uses the owner's name to leave the hero out of the list.
 */
#include "subject/QMSocietySubject.h"

#include <cstdio>
#include <cstring>

#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "cocos2d/CCCommon.h"
#include "net/packets/SocietyPackets.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmsocietysubject_detail {

using kdx_singlebyte::XString;

const unsigned int c_ToastMode = 3;
const unsigned int c_NumberCount = 7;
const char* const c_EntryKey = "S";
const char* const c_NameKey = "N";
const char* const c_AttributeKey = "A";

// The byte-wise order of two names; embedded NULs count as bytes.
int CompareBytes(const XString& a, const XString& b) {
    const long la = a.GetLength();
    const long lb = b.GetLength();
    const int c = std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(la < lb ? la : lb));
    if (c != 0) return c;
    // When the shared part is equal the shorter name comes first: "ab" against "abc" compares two
    // bytes, then gives -1. Zero is left for names equal in every byte.
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

// One number of "A": digits only, at most `max`.
bool ParseNumber(const char* begin, const char* end, unsigned long long max, unsigned long long& out) {
    if (begin == end) return false;
    unsigned long long value = 0;
    for (const char* p = begin; p != end; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<unsigned long long>(*p - '0');
        // Testing after each digit keeps value small: "256" against 255 fails at its third digit,
        // and even with the largest limit used here the product above stays far inside 64 bits,
        // however long the text is.
        if (value > max) return false;
    }
    out = value;
    return true;
}

// "A": profession, flags, level, value, byte 7, count shown, stealable fields.
// Numbers missing at the end keep their defaults; anything malformed or out of
// its field's range refuses the whole entry.
bool ParseAttribute(const XString& text, SocietyAttribute& record) {
    static const unsigned long long c_Max[c_NumberCount] = {0xFF, 0xFF, 0xFFFF, 0xFFFFFFFFul,
                                                            0xFF, 0xFF, 0xFF};
    // Level starts at 1, the others at 0. "2,3,40" gives profession 2, flags 3 (friend and
    // online), level 40 and zeros for the rest; an empty text skips the loop and yields a
    // black-list record of level 1.
    unsigned long long numbers[c_NumberCount] = {0, 0, 1, 0, 0, 0, 0};
    const char* p = text.c_str();
    const char* const end = p + text.GetLength();
    unsigned int count = 0;
    while (p != end) {
        // An eighth number is refused before c_Max and numbers would be indexed past their end.
        if (count == c_NumberCount) return false;
        const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
        const char* stop = comma ? comma : end;
        if (!ParseNumber(p, stop, c_Max[count], numbers[count])) return false;
        ++count;
        if (!comma) break;
        p = comma + 1;
        if (p == end) return false;  // a trailing comma names no number
    }
    // The record is written only once the whole text has passed, so a refusal leaves it untouched.
    record.profession = static_cast<uint8_t>(numbers[0]);
    record.flags = static_cast<uint8_t>(numbers[1]);
    record.level = static_cast<uint16_t>(numbers[2]);
    record.value = static_cast<uint32_t>(numbers[3]);
    record.byte7 = static_cast<uint8_t>(numbers[4]);
    record.countShown = static_cast<uint8_t>(numbers[5]);
    record.stealableFields = static_cast<uint8_t>(numbers[6]);
    return true;
}

// Writes the seven numbers in the order ParseAttribute reads them; the two must change together,
// as the text carries positions and no names.
XString FormatAttribute(const SocietyAttribute& r) {
    XString text;
    text.Format("%u,%u,%u,%u,%u,%u,%u", static_cast<unsigned>(r.profession), static_cast<unsigned>(r.flags),
                static_cast<unsigned>(r.level), static_cast<unsigned>(r.value),
                static_cast<unsigned>(r.byte7), static_cast<unsigned>(r.countShown),
                static_cast<unsigned>(r.stealableFields));
    return text;
}

}  // namespace qmsocietysubject_detail

namespace ssd = qmsocietysubject_detail;
using kdx_singlebyte::XString;

// Two names are one map key when neither sorts before the other, so equal bytes must give false
// here.
bool SocietyNameLess::operator()(const XString& a, const XString& b) const {
    return ssd::CompareBytes(a, b) < 0;
}

QMSocietySubject::QMSocietySubject() : entries(), event() {}

QMSocietySubject::~QMSocietySubject() {}

bool QMSocietySubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    return true;
}

bool QMSocietySubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    if (!load) {
        for (const Entries::value_type& entry : entries) {
            kdx_singlebyte::XmlNode* child = node.AddNode(XString(ssd::c_EntryKey));
            if (!child) continue;
            child->AddAttrib(XString(ssd::c_NameKey)) = entry.first;
            child->AddAttrib(XString(ssd::c_AttributeKey)) = ssd::FormatAttribute(entry.second);
        }
        return true;
    }
    const XString myName = owner ? owner->get_Name() : XString();
    for (const REF<kdx_singlebyte::XmlNode>& child : node.m_Nodes) {
        if (!child || std::strcmp(child->m_NameText.name.c_str(), ssd::c_EntryKey) != 0) continue;
        const XString name = child->FindAttribValue(ssd::c_NameKey);
        if (name.IsEmpty() || ssd::CompareBytes(name, myName) == 0) continue;
        SocietyAttribute record;
        const XString numbers = child->FindAttribValue(ssd::c_AttributeKey);
        if (!ssd::ParseAttribute(numbers, record)) {
            cocos2d::CCLog("society entry %s skipped: bad numbers \"%s\"", name.c_str(), numbers.c_str());
            continue;
        }
        // Loading merges: a name already held, or repeated in the page, takes the later record,
        // and names absent from the page stay.
        entries[name] = record;
    }
    // One event with an empty name stands for the whole page and is sent even when no entry was
    // taken.
    event(this, SE_Added, XString());
    return true;
}

// The pointer leads into entries: a later Store changes the record under it and DelSociety
// destroys it, so it must not be kept across changes.
const SocietyAttribute* QMSocietySubject::FindSociety(const XString& name) const {
    const Entries::const_iterator found = entries.find(name);
    return found == entries.end() ? nullptr : &found->second;
}

unsigned int QMSocietySubject::GetFriendsCount() const {
    unsigned int count = 0;
    for (const Entries::value_type& entry : entries)
        if (entry.second.IsFriend()) ++count;
    return count;
}

bool QMSocietySubject::Store(const XString& name, const SocietyAttribute& record, bool toast) {
    const Entries::iterator found = entries.find(name);
    // Must be worked out before the record is overwritten. Flags going from 1 to 3 keep the friend
    // bit, so the entry is only refreshed; from 1 to 2 the bit is lost and the entry counts as
    // moved to the black list.
    const bool moved = found == entries.end() || found->second.IsFriend() != record.IsFriend();
    if (moved && toast) {
        XString text;
        text.Format(__language_translate_format_utf8(record.IsFriend() ? "将%s添加到好友成功"
                                                                       : "将%s添加到黑名单成功"),
                    name.c_str());
        PlayerNotices::Get().Toast(text.c_str(), ssd::c_ToastMode, false);
    }
    if (found == entries.end())
        entries.insert(Entries::value_type(name, record));
    else
        found->second = record;
    // Sent after storing, so a listener that looks the name up finds the new record.
    event(this, moved ? SE_Added : SE_Refreshed, name);
    return true;
}

bool QMSocietySubject::AddSociety(const XString& name, const SocietyAttribute& record, bool) {
    return Store(name, record, true);
}

bool QMSocietySubject::FlashSociety(const XString& name, const SocietyAttribute& record, bool) {
    return Store(name, record, false);
}

bool QMSocietySubject::DelSociety(const XString& name, bool) {
    const Entries::iterator found = entries.find(name);
    if (found == entries.end()) return false;
    entries.erase(found);
    // Listeners run with the entry already gone; the name is all they get of it.
    event(this, SE_Removed, name);
    return true;
}

// The packet's keptValue, kept and shownNumber land in value, byte7 and countShown.
SocietyAttribute SocietyAttributeOf(const NetPacket_UpdateSociety& packet) {
    SocietyAttribute record;
    record.value = packet.keptValue;
    record.level = packet.level;
    record.profession = packet.profession;
    record.byte7 = packet.kept;
    record.stealableFields = packet.stealableFields;
    record.countShown = packet.shownNumber;
    record.flags = packet.flags;
    return record;
}

}  // namespace Tessarine
