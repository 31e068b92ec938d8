#pragma once
// The talk of the devserver's world: the town player who answers the hero's
// world and private lines (the <chat> element of town.xml), and the
// attachments of the world's mails (tips.xml), read once at start.
#include <cstdint>
#include <string>
#include <vector>

#include "base/XmlParse.h"

namespace devserver {

struct DevWorld;

// The town player who talks back. Not present when town.xml has no <chat>.
struct WorldChat {
    bool present = false;
    uint32_t unit = 0;      // a player of the town
    std::string name;       // its show name, the name the client talks to
    uint32_t vip = 0;       // its VIP level, sent with its lines
    std::string worldLine;  // its answer to a world line
    std::string privateLine;  // its answer to a private line
    uint32_t voiceSeconds = 3;  // the record time of its voice messages
};

// One attachment of a mail: "i=<GUID>[*n]", "c=n", "g=n" or "d=n".
struct WorldMailAttachment {
    enum Kind { kItem, kCopper, kGold, kPill };
    Kind kind = kItem;
    std::string guid;     // items: the GUID text, upper case
    uint32_t amount = 0;  // 1..c_MaxMailAmount (an item's count)
};

const size_t c_MaxMailAttachments = 16;
const uint32_t c_MaxMailAmount = 0x7FFFFFFF;
const uint32_t c_MaxMailItemCount = 9999;
const uint32_t c_MaxVoiceSeconds = 60;

// Reads an attachment text: pairs "key=value" joined by "&", keys i, c, g, d
// in either case; an empty text has none. False with the reason for any
// other text: a missing or empty part, an unknown key, a GUID that is not one,
// a count or amount that is not a decimal number in range, too many parts.
bool ParseMailAttachments(const std::string& text, std::vector<WorldMailAttachment>* out, std::string* why);

// Reads the <chat> element of town.xml (after its units): the unit must be a
// player of the town; its lines are bounded texts. False with a message
// naming the file otherwise.
bool LoadWorldChat(const std::string& path, const kdx_singlebyte::XmlNode& doc, DevWorld* world,
                   std::string* error);

// What the test switches of the devserver send: a system broadcast (151) and
// a module notice (152).
extern const char c_SwitchNoticeText[];
extern const char c_SwitchModuleNoticeText[];

}  // namespace devserver
