/*
 * Checks the texts that set up the world's talk and mail, and turns them into plain structs.
 * ParseMailAttachments splits an attachment text into typed parts and stops at the first bad one,
 * while LoadWorldChat ties the <chat> element to a player already read into the town. Both return
 * false with a reason the caller can show.
 */
#include "devserver/DevChat.h"

#include <cctype>

#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

const char c_SwitchNoticeText[] = "系统公告：世界首领今晚八点降临，诸位侠士请准时前往！";
const char c_SwitchModuleNoticeText[] = "商城新品上架，快去看看吧。";

namespace devchat_detail {

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in hex digits.
bool IsGuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // These four places split the 32 digits into groups of 8, 4, 4, 4 and 12.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// Zero is refused as well as text that doesn't parse, and out keeps its old value on failure.
bool Amount(const std::string& text, uint32_t maxValue, uint32_t* out) {
    uint64_t v = 0;
    if (!devworld_detail::ParseU64(text.c_str(), maxValue, &v) || v == 0) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace devchat_detail

// After a failure, out may still hold the parts read before the bad one, so use it only on true.
bool ParseMailAttachments(const std::string& text, std::vector<WorldMailAttachment>* out, std::string* why) {
    namespace d = devchat_detail;
    out->clear();
    size_t at = 0;
    while (at < text.size()) {
        // Without a further "&" the part runs to the end. In "c=5&g=2" the first part ends at 3
        // and the second at 7, which puts at on 8 and ends the loop.
        const size_t end = std::min(text.find('&', at), text.size());
        const std::string part = text.substr(at, end - at);
        at = end + 1;
        // True only when "&" is the last character; the loop would otherwise end there and accept
        // "c=5&".
        if (end + 1 == text.size()) {
            *why = "the text ends with \"&\"";
            return false;
        }
        const size_t eq = part.find('=');
        // With "=" at index 1 and something after it, part[0] is the key and substr(2) a value
        // that isn't empty.
        if (part.empty() || eq != 1 || eq + 1 == part.size()) {
            *why = "\"" + part + "\" is not key=value with a one-letter key";
            return false;
        }
        if (out->size() >= c_MaxMailAttachments) {
            *why = "more than " + std::to_string(c_MaxMailAttachments) + " attachments";
            return false;
        }
        const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(part[0])));
        const std::string value = part.substr(2);
        WorldMailAttachment a;
        if (key == 'i') {
            const size_t star = value.find('*');
            a.kind = WorldMailAttachment::kItem;
            a.guid = devworld_detail::UpperCase(value.substr(0, star));
            // Stands when no "*count" follows the GUID.
            a.amount = 1;
            if (!d::IsGuidText(a.guid) ||
                (star != std::string::npos && !d::Amount(value.substr(star + 1), c_MaxMailItemCount, &a.amount))) {
                *why = "\"" + part + "\" is not an item GUID with an optional *count of 1.." +
                       std::to_string(c_MaxMailItemCount);
                return false;
            }
        } else if (key == 'c' || key == 'g' || key == 'd') {
            a.kind = key == 'c' ? WorldMailAttachment::kCopper
                     : key == 'g' ? WorldMailAttachment::kGold
                                  : WorldMailAttachment::kPill;
            if (!d::Amount(value, c_MaxMailAmount, &a.amount)) {
                *why = "\"" + part + "\" is not an amount of 1.." + std::to_string(c_MaxMailAmount);
                return false;
            }
        } else {
            *why = "\"" + part + "\" has a key other than i, c, g and d";
            return false;
        }
        out->push_back(std::move(a));
    }
    return true;
}

// The town's units must be loaded first. Without a <chat> element it succeeds and leaves
// world->chat as it was.
bool LoadWorldChat(const std::string& path, const kdx_singlebyte::XmlNode& doc, DevWorld* world,
                   std::string* error) {
    namespace w = devworld_detail;
    typedef DevWorldLimits L;
    bool seen = false;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "chat")) continue;
        if (seen) {
            *error = path + ": more than one <chat>";
            return false;
        }
        seen = true;
        WorldChat chat;
        if (!w::UIntField(*child, "unit", 0xFFFFFFFFull, true, &chat.unit) ||
            !w::TextAttr(*child, "world", L::c_MaxText, true, &chat.worldLine) ||
            !w::TextAttr(*child, "private", L::c_MaxText, true, &chat.privateLine) ||
            !w::UIntField(*child, "voiceSeconds", c_MaxVoiceSeconds, false, &chat.voiceSeconds) ||
            chat.voiceSeconds == 0) {
            *error = path + ": <chat> needs a unit, world and private lines up to 1024 bytes and voiceSeconds 1.." +
                     std::to_string(c_MaxVoiceSeconds);
            return false;
        }
        // Points into the town's units and is used only within this pass.
        const WorldTownUnit* partner = nullptr;
        for (const WorldTownUnit& u : world->town.units)
            if (!u.npc && u.unitId == chat.unit) partner = &u;
        // A unit with leaveAfter set goes away and couldn't keep answering.
        if (!partner || partner->leaveAfter != 0) {
            *error = path + ": the <chat> unit " + std::to_string(chat.unit) + " is not a player who stays in the town";
            return false;
        }
        chat.name = partner->showName;
        chat.vip = partner->vip;
        chat.present = true;
        // Stored only once every check has passed, so a refused element leaves world->chat alone;
        // a second <chat> fails after the first is already stored.
        world->chat = std::move(chat);
    }
    return true;
}

}  // namespace devserver
