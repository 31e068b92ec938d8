// The session's chat and mail: the hero's chat lines and the town player who
// answers them (with a voice message whose data is fetched on demand), the
// texts the server pushes on its own, a mail's full notice and taking a tip
// or mail, whose attachments are paid into the bag and the wallet.
#include <algorithm>
#include <map>
#include <string>

#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "devserver/DevWorldDetail.h"
#include "net/NetPacket.h"
#include "net/packets/ChatPackets.h"

namespace devserver {

namespace devsessionchat_detail {

// Answers the client's chat, voice, mail and tip requests by appending frames and transcript notes
// to the caller's output vector. Handlers of client frames parse the packet first and then require
// a hero. A world line leads to AnswerWorldLine, which keeps voice bytes in m_voices under a fresh
// id, and OnVoiceData later looks that id up. Mail and tip requests look an id up among the mails
// first and then the tips, while m_takenMails and m_takenTips remember what is gone. PayMail
// measures the bag before it pays anything, and its caller marks the mail taken only when it
// returns true.
enum ChatChannel : unsigned { kWorld = 0, kPrivate = 1, kGuild = 2, kSystem = 3 };

// The single value of the train pills (the client's Drug), sent with the
// notify bit so that the client shows the gain.
const int c_DrugValue = 35;
const unsigned c_Bag = 1;

using devworld_detail::Text;
using devworld_detail::XStr;

// Clamped before the cast, since a bare cast would keep just the low byte: level 300 gives 255
// here, not 44.
unsigned char VipByte(uint32_t vip) {
    return static_cast<unsigned char>(std::min<uint32_t>(vip, 255));
}

// The text comes in as a packet string, so a player's own private line goes back as it was
// received.
void PushLine(std::vector<DevOutput>* out, unsigned channel, const kdx_singlebyte::XString& text,
              const std::string& sender, const std::string& receiver, uint32_t vip) {
    Tessarine::NetPacket_Msg line(57);
    line.channel = channel;
    line.text = text;
    line.sender = XStr(sender);
    line.receiver = XStr(receiver);
    line.vipLevel = VipByte(vip);
    PushPacket(out, line);
}

// The bytes a voice message carries: not sound, only recognisable.
std::vector<char> VoiceBytes(uint32_t id) {
    std::vector<char> bytes(DevSession::c_VoiceBytes);
    // The bytes depend on the id and position alone: id 1 gives 31, 38, 45 and so on, each cut to
    // eight bits.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((id * 31u + i * 7u) & 0xFFu);
    return bytes;
}

// The sum is made in 64 bits so that it cannot wrap before the cap applies; in 32 bits 4294967295
// + 1 would come out as 0.
uint32_t AddCapped(uint32_t value, uint32_t amount) {
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(value) + amount, DevSession::c_MaxValue));
}

}  // namespace devsessionchat_detail

// Names the hero both as sender of an echoed private line and as receiver of the partner's answer,
// so the two lines agree.
std::string DevSession::ChatName() const {
    return m_showName.empty() ? m_heroName : m_showName;
}

// ---- chat ----

void DevSession::OnChatLine(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace c = devsessionchat_detail;
    Tessarine::NetPacket_Msg line(0);
    if (!d::ReadPacket(frame, length, &line) || !NeedsHero("a chat line (57)", out)) return;
    const std::string channel = std::to_string(line.channel);
    // Turns away kSystem and everything above it. With the guild and world branches returning
    // below, what remains at the end of the method is a private line.
    if (line.channel > c::kGuild) {
        PushNote(out, "chat line on channel " + channel + ": ignored (not a channel players talk on)");
        return;
    }
    // The limit counts bytes, not characters. The notes give this length rather than the text,
    // which keeps client text out of the transcript.
    const size_t n = static_cast<size_t>(line.text.GetLength());
    if (n == 0 || n > c_MaxChatText) {
        PushNote(out, "chat line of " + std::to_string(n) + " bytes on channel " + channel + ": ignored");
        return;
    }
    if (line.channel == c::kGuild) {
        // The client shows its own guild line itself; nobody else of the
        // guild is online to hear it.
        PushNote(out, m_guild.member ? "guild line of " + std::to_string(n) + " bytes"
                                     : std::string("guild line without a guild: ignored"));
        return;
    }
    if (line.channel == c::kWorld) {
        // The client shows its own world line itself.
        PushNote(out, "world line of " + std::to_string(n) + " bytes");
        AnswerWorldLine(out);
        return;
    }
    const size_t receiverLength = static_cast<size_t>(line.receiver.GetLength());
    if (receiverLength == 0 || receiverLength > DevWorldLimits::c_MaxName) {
        PushNote(out, "private line to a name of " + std::to_string(receiverLength) + " bytes: ignored");
        return;
    }
    const std::string receiver = c::Text(line.receiver);
    // The name must match exactly. It is written into the note only on a match, when it equals the
    // world's own name; any other name is noted by its length.
    const bool partner = m_world.chat.present && receiver == m_world.chat.name;
    PushNote(out, "private line of " + std::to_string(n) + " bytes to " +
                      (partner ? receiver : "a name of " + std::to_string(receiverLength) + " bytes nobody has"));
    // The private chat shows only what comes back: the sender's own copy first.
    c::PushLine(out, c::kPrivate, line.text, ChatName(), receiver, m_vipLevel);
    if (partner)
        c::PushLine(out, c::kPrivate, c::XStr(m_world.chat.privateLine), m_world.chat.name, ChatName(),
                    m_world.chat.vip);
}

void DevSession::AnswerWorldLine(std::vector<DevOutput>* out) {
    namespace c = devsessionchat_detail;
    const WorldChat& chat = m_world.chat;
    if (!chat.present) {
        PushNote(out, "nobody in the town answers world lines");
        return;
    }
    c::PushLine(out, c::kWorld, c::XStr(chat.worldLine), chat.name, std::string(), chat.vip);
    // Ids go up from 1 on each connection; 0 is never one.
    if (++m_lastVoiceId == 0) m_lastVoiceId = 1;
    // Stored under the id that the 372 below announces. The trimming that follows holds the store
    // to c_MaxKeptVoices, so a request for a dropped id finds nothing.
    m_voices[m_lastVoiceId] = c::VoiceBytes(m_lastVoiceId);
    while (m_voices.size() > c_MaxKeptVoices) m_voices.erase(m_voices.begin());
    Tessarine::NetPacket_VoiceChat voice(372);
    voice.channel = c::kWorld;
    voice.sender = c::XStr(chat.name);
    voice.voiceId = m_lastVoiceId;
    voice.recordTime = chat.voiceSeconds;
    voice.dataLength = 0;  // the data is fetched with 373
    PushPacket(out, voice);
}

void DevSession::OnVoiceData(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_VoiceChat_RequestData ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a voice data request (373)", out)) return;
    // The entry stays in the store after the answer, so a voice can be fetched again for as long
    // as it is kept.
    const auto voice = m_voices.find(ask.voiceId);
    if (voice == m_voices.end()) {
        PushNote(out, "voice " + std::to_string(ask.voiceId) + " is not kept: not answered");
        return;
    }
    Tessarine::NetPacket_VoiceChat_RequestData data(373);
    data.voiceId = ask.voiceId;
    data.channel = devsessionchat_detail::kWorld;
    // Taken from the stored bytes, so the stated length and the data sent agree.
    data.dataLength = static_cast<unsigned>(voice->second.size());
    data.data = voice->second;
    data.recordTime = m_world.chat.voiceSeconds;
    PushPacket(out, data);
}

// The caller picks the packet number; the text travels as the packet's one string.
void DevSession::OnServerText(unsigned short id, const std::string& text, std::vector<DevOutput>* out) {
    if (!NeedsHero("a server text", out)) return;
    Tessarine::NetPacket_String p(id);
    p.str1 = devsessionchat_detail::XStr(text);
    PushPacket(out, p);
}

// ---- mail ----

void DevSession::OnMailNotice(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int64 ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("mail details (138)", out)) return;
    const std::string id = std::to_string(ask.n1);
    const WorldMail* mail = Start().FindMail(ask.n1);
    if (!mail) {
        // The mailbox lists the tips as well: a tip's details are the tip itself.
        const WorldTip* tip = Start().FindTip(static_cast<uint64_t>(ask.n1));
        // A tip already taken drops through to the note below, where the non-null pointer selects
        // "taken already" over "no such mail".
        if (tip && !m_takenTips.count(tip->id)) {
            PushNote(out, "tip " + id + " details");
            d::PushFrame(out, TipFrame(*tip));
            return;
        }
        PushNote(out, "mail details (138) of " + id + (tip ? ": taken already" : ": no such mail"));
        return;
    }
    if (m_takenMails.count(mail->id)) {
        PushNote(out, "mail details (138) of " + id + ": taken already");
        return;
    }
    PushNote(out, "mail " + id + " details: text of " + std::to_string(mail->text.size()) +
                      " bytes, attachments of " + std::to_string(mail->attachmentText.size()) + " bytes");
    d::PushFrame(out, MailNoticeFrame(*mail));
}

void DevSession::OnExecuteTip(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int64 ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a tip taken (136)", out)) return;
    const std::string id = std::to_string(ask.n1);
    // A mail wins over a tip with the same id. The taken and unknown cases return early, so the
    // 136 reply goes out only when something was taken in this call.
    if (const WorldMail* mail = Start().FindMail(ask.n1)) {
        if (m_takenMails.count(mail->id)) {
            PushNote(out, "mail " + id + " taken already: nothing paid");
            return;
        }
        // A mail that does not fit stays unmarked, so the hero can make room and ask again.
        if (!PayMail(*mail, out)) return;
        m_takenMails.insert(mail->id);
    } else if (const WorldTip* tip = Start().FindTip(static_cast<uint64_t>(ask.n1))) {
        if (m_takenTips.count(tip->id)) {
            PushNote(out, "tip " + id + " taken already");
            return;
        }
        m_takenTips.insert(tip->id);
        PushNote(out, "tip " + id + " taken");
    } else {
        PushNote(out, "tip " + id + " taken (136): no such tip or mail");
        return;
    }
    // The client deletes the tip.
    Tessarine::NetPacket_Int64 taken(136);
    taken.n1 = ask.n1;
    PushPacket(out, taken);
}

// Works in two passes: the first adds up the slots needed and can still refuse with nothing
// changed, the second pays. A mail without attachments succeeds as well.
bool DevSession::PayMail(const WorldMail& mail, std::vector<DevOutput>* out) {
    namespace c = devsessionchat_detail;
    const std::string what = "mail " + std::to_string(mail.id);
    // The items by id, with their counts summed, for the room they need.
    std::map<uint32_t, uint64_t> items;
    for (const WorldMailAttachment& a : mail.attachments) {
        if (a.kind != WorldMailAttachment::kItem) continue;
        const auto id = m_world.itemIds.find(a.guid);
        // An unknown item is left out, but the rest of the mail is still paid.
        if (id == m_world.itemIds.end() || !m_world.items.count(id->second)) {
            PushNote(out, what + ": item " + a.guid + " is not in the item table: not given");
            continue;
        }
        // Summed so that attachments of the same item share stacks: two lots of 10 with a stack
        // limit of 50 need one slot, not two.
        items[id->second] += a.amount;
    }
    uint64_t slotsNeeded = 0;
    for (const auto& item : items) {
        const WorldItem& record = m_world.items.at(item.first);
        // Never below 1, because it is the divisor in the slot count. Goods that do not stack take
        // one slot apiece.
        const uint64_t perSlot = record.stackable ? std::max<uint32_t>(1, record.maxStack) : 1;
        uint64_t topUp = 0;
        if (record.stackable) {
            // Only stacks without xml and below the limit count as room to fill: a stack of 30
            // with a limit of 50 offers 20.
            for (const WorldGoods& g : m_heroUnit.wallets[c::c_Bag])
                if (g.itemId == item.first && g.xml.empty() && g.count < perSlot) topUp += perSlot - g.count;
        }
        // The inner minimum keeps the unsigned subtraction from wrapping when the open stacks hold
        // more than what arrives.
        const uint64_t rest = item.second - std::min(item.second, topUp);
        // Rounds up. With a limit of 50 and 20 places open, 120 pieces leave 100 and need 2 slots,
        // while 121 leave 101 and need 3.
        slotsNeeded += (rest + perSlot - 1) / perSlot;
    }
    uint64_t freeSlots = 0;
    for (uint32_t slot = 0; slot < m_bagSlots; ++slot)
        if (!HeroGoods(c::c_Bag, slot)) ++freeSlots;
    // Exactly enough slots is accepted. This test comes before any payment, so a refusal leaves no
    // half-paid mail.
    if (slotsNeeded > freeSlots) {
        PushNote(out, what + ": the bag has " + std::to_string(freeSlots) + " free slots of " +
                          std::to_string(slotsNeeded) + " needed: not taken");
        Refuse(136, "背包已满", out);
        return false;
    }
    std::string paid;
    for (const WorldMailAttachment& a : mail.attachments) {
        const std::string amount = std::to_string(a.amount);
        switch (a.kind) {
            case WorldMailAttachment::kItem: {
                const auto id = m_world.itemIds.find(a.guid);
                // The same test as in the measuring pass, silent here because the note was already
                // written. The continue moves the loop on to the next attachment.
                if (id == m_world.itemIds.end() || !m_world.items.count(id->second)) continue;
                PutInBag(id->second, a.amount, out);
                paid += " " + amount + " of item " + std::to_string(id->second) + ",";
                break;
            }
            case WorldMailAttachment::kCopper:
                GainCopper(a.amount, out);
                paid += " " + amount + " copper,";
                break;
            case WorldMailAttachment::kGold:
                // Anything above the cap is lost. The client is sent the new total, not the amount
                // gained.
                m_gold = c::AddCapped(m_gold, a.amount);
                SendValue(1, m_gold, out);
                paid += " " + amount + " gold,";
                break;
            case WorldMailAttachment::kPill:
                m_drug = c::AddCapped(m_drug, a.amount);
                SendNotedValue(c::c_DrugValue, m_drug, out);
                paid += " " + amount + " train pills,";
                break;
        }
    }
    // Each entry ends in a comma, so the last one is dropped: " 5 gold, 2 train pills," loses its
    // final character.
    if (!paid.empty()) paid.pop_back();
    PushNote(out, what + " taken:" + (paid.empty() ? std::string(" no attachments") : paid));
    return true;
}

}  // namespace devserver
