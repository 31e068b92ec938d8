/*
 * Sends a player's chat lines and keeps a bounded list of messages for display, with private talks
 * also stored in the profile. In the base and guild channels a line is masked, sent and then shown
 * through receivedMsg, while private chat leaves showing to a later receivedMsg call. That method
 * drops the oldest message when the list is full, appends the new one and raises chatEvent.
 * Initialize must attach a hero before anything can be said, and because the hero is held weakly,
 * each use locks it again and copes with it being gone.
 */
#include "unit/QMChat.h"

#include "subject/QMGuildSubject.h"

#include <cstdint>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/KdxHelper.h"
#include "net/packets/ChatPackets.h"
#include "subject/QMGuildSubject.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmchat_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;

const unsigned short c_ChatMsgPacketId = 57;
const char* const c_ChatProfileRoot = "Chat";

// Player names compare without regard to ASCII letter case.
bool SameName(const XString& a, const XString& b) {
    return KDX::strcasecmp(a.c_str(), b.c_str()) == 0;
}

unsigned char HeroVipLevel(const QMHeroUnit& hero) {
    const uint32_t level = hero.get_SingleValue(SVC_Vip);
    // Clamped because a plain cast would wrap: level 300 would become 44.
    return static_cast<unsigned char>(level > 255 ? 255 : level);
}

// The first child with exactly this name; names are never read as paths.
XmlNode* FindChild(XmlNode& parent, const XString& name) {
    for (const REF<XmlNode>& child : parent.m_Nodes) {
        if (!child) continue;
        const XString& have = child->m_NameText.name;
        // Length and bytes must both match, so case counts here, unlike in SameName. Names
        // differing only in case get separate elements.
        if (have.GetLength() == name.GetLength() &&
            std::memcmp(have.c_str(), name.c_str(), static_cast<size_t>(name.GetLength())) == 0)
            return child;
    }
    return nullptr;
}

XmlNode* FindOrAddChild(XmlNode& parent, const XString& name) {
    XmlNode* child = FindChild(parent, name);
    return child ? child : parent.AddNode(name);
}

bool ContainsChild(const XmlNode& parent, const XmlNode* node) {
    // Compares addresses and does not read through node, so it can test whether a remembered
    // element still belongs to this parent.
    for (const REF<XmlNode>& child : parent.m_Nodes)
        if (child.get() == node) return true;
    return false;
}

// One code point of UTF-8 at p (before end); 0 length for a malformed,
// overlong or surrogate sequence.
size_t DecodeUtf8(const unsigned char* p, const unsigned char* end, unsigned long& cp) {
    // The caller must ensure p < end, as the first byte is read without a check. The bytes E6 88
    // 91 give 0x6, then 0x188, then 0x6211, with length 3.
    const unsigned char c = *p;
    size_t n;
    unsigned long min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Tested before the continuation bytes are read, so a sequence cut short at the end is refused
    // without reading past it.
    if (static_cast<size_t>(end - p) < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // min is the smallest code point that needs n bytes. C0 AF decodes to 0x2F, below 0x80, so
    // this disguised "/" is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// The name start characters of XML 1.0.
bool IsNameStartChar(unsigned long c) {
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(unsigned long c) {
    // Digits, "-" and "." are allowed after the first character only: "a7" passes and "7a" does
    // not.
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

}  // namespace qmchat_detail

// ---- QMBaseChat ----

QMBaseChat::QMBaseChat(ChatType chatType) : type(chatType) {}

QMBaseChat::~QMBaseChat() {}

bool QMBaseChat::_SendMasked(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& target,
                             kdx_singlebyte::XString& masked) {
    // False means there is no hero or nothing was left after masking. True does not prove a send,
    // since it is also returned without an app. The masked text is handed back so that the caller
    // can show what was sent.
    stl::shared_ptr<QMHeroUnit> owner = hero.lock();
    if (!owner) return false;
    masked = text;
    replaceKeywords(masked);
    if (masked.IsEmpty()) return false;
    NetPacket_Msg packet(qmchat_detail::c_ChatMsgPacketId);
    packet.channel = static_cast<unsigned int>(type);
    packet.text = masked;
    packet.sender = owner->get_ShowName();
    packet.receiver = target;
    packet.vipLevel = 0;
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
    return true;
}

void QMBaseChat::say(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& target) {
    // The packet goes out without a target; the target only reaches the display.
    kdx_singlebyte::XString masked;
    if (!_SendMasked(text, kdx_singlebyte::XString(), masked)) return;
    stl::shared_ptr<QMHeroUnit> owner = hero.lock();
    if (!owner) return;
    // The sender's own line is shown from here, without waiting for a reply. The real VIP level
    // goes to this display, while the packet carries 0.
    receivedMsg(masked, owner->get_ShowName(), target, false, 0, 0, qmchat_detail::HeroVipLevel(*owner));
}

void QMBaseChat::_DropOldest(size_t limit, bool voice, unsigned int voiceId, unsigned int voiceLength,
                             unsigned char vip) {
    // Removes at most one message, so it must run before each push to keep the list within limit:
    // a full list drops to limit - 1 and the push fills it again. limit must be at least 1,
    // because an empty list has nothing to pop.
    if (messages.size() < limit) return;
    messages.pop_front();
    const kdx_singlebyte::XString none;
    // The voice and VIP values describe the incoming message that caused the drop; the texts are
    // empty.
    chatEvent(ChatEvent_Dropped, type, 0, none, none, none, voice, voiceId, voiceLength, vip);
}

void QMBaseChat::receivedMsg(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& sender,
                             const kdx_singlebyte::XString& target, bool voice, unsigned int voiceId,
                             unsigned int voiceLength, unsigned char vip) {
    // Virtual, so a derived chat can refuse a message by returning an empty text. Asking before
    // _DropOldest means a refused message pushes nothing out.
    const kdx_singlebyte::XString original = getOriginalMsg(sender, target, text);
    if (original.IsEmpty()) return;
    _DropOldest(c_MaxPublicMessages, voice, voiceId, voiceLength, vip);

    stl::shared_ptr<QMHeroUnit> owner = hero.lock();
    PrivateMsgUnit unit;
    // Own messages are recognised by name alone. If the hero is gone, the message is still kept
    // and counts as someone else's.
    unit.self = owner && qmchat_detail::SameName(sender, owner->get_ShowName());
    unit.name = sender;
    // Channel values above ChatType_Guild show the full line with the channel label; the others
    // show just "name:text".
    if (static_cast<int>(type) > ChatType_Guild) {
        unit.text = original;
    } else {
        unit.text.Format("%s:%s", sender.c_str(), text.c_str());
    }
    unit.voiceId = voiceId;
    unit.voice = voice;
    unit.voiceLength = voiceLength;
    unit.vipLevel = vip;
    messages.push_back(unit);
    // Raised after the push, so a listener already finds the message in the list.
    chatEvent(ChatEvent_Added, type, 0, unit.text, sender, target, voice, voiceId, voiceLength, vip);
}

bool QMBaseChat::Initialize(const stl::shared_ptr<QMHeroUnit>& owner) {
    hero = owner;
    return true;
}

kdx_singlebyte::XString QMBaseChat::getOriginalMsg(const kdx_singlebyte::XString& a,
                                                   const kdx_singlebyte::XString& b,
                                                   const kdx_singlebyte::XString& text) {
    kdx_singlebyte::XString out;
    // The range test protects the c_vMsgNames lookup; a type outside it gets the line without a
    // label. The second name is not used here, but the private version needs it.
    if (type >= ChatType_World && type < ChatType_Count) {
        out.Format("%s%s:%s", __language_translate_utf8(c_vMsgNames[type]), a.c_str(), text.c_str());
    } else {
        out.Format("%s:%s", a.c_str(), text.c_str());
    }
    return out;
}

// ---- QMPrivateChat ----

void QMPrivateChat::say(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& target) {
    kdx_singlebyte::XString masked;
    // Unlike the base version, the packet names its receiver and nothing is shown or stored here.
    // The line appears once receivedMsg is called with the hero as sender.
    _SendMasked(text, target, masked);
}

bool QMPrivateChat::IsStorableElementName(const kdx_singlebyte::XString& name) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name.c_str());
    const unsigned char* end = p + name.GetLength();
    // An element cannot have an empty name.
    if (p == end) return false;
    // The XML name grammar: "/", "..", spaces, quotes, markup characters,
    // control bytes and broken UTF-8 never reach the profile.
    bool first = true;
    while (p < end) {
        unsigned long cp = 0;
        const size_t n = qmchat_detail::DecodeUtf8(p, end, cp);
        if (n == 0) return false;
        if (first ? !qmchat_detail::IsNameStartChar(cp) : !qmchat_detail::IsNameChar(cp)) return false;
        first = false;
        p += n;
    }
    return true;
}

kdx_singlebyte::XmlNode* QMPrivateChat::FindHistory(kdx_singlebyte::XmlParse& profile,
                                                    const kdx_singlebyte::XString& heroName,
                                                    const kdx_singlebyte::XString& partner) {
    using qmchat_detail::FindChild;
    // History lies under the root as hero name, then partner name. This lookup creates nothing and
    // returns null as soon as one level is missing.
    if (!IsStorableElementName(heroName) || !IsStorableElementName(partner)) return nullptr;
    kdx_singlebyte::XmlNode* root = FindChild(profile, qmchat_detail::c_ChatProfileRoot);
    kdx_singlebyte::XmlNode* mine = root ? FindChild(*root, heroName) : nullptr;
    return mine ? FindChild(*mine, partner) : nullptr;
}

kdx_singlebyte::XmlNode* QMPrivateChat::_HistoryNode(bool create) {
    using qmchat_detail::FindChild;
    using qmchat_detail::FindOrAddChild;
    stl::shared_ptr<QMHeroUnit> owner = hero.lock();
    AppDelegate* app = sharedAppDelegate();
    if (!owner || !app) return nullptr;
    const kdx_singlebyte::XString& name = owner->get_ShowName();
    if (!IsStorableElementName(name)) return nullptr;
    kdx_singlebyte::XmlParse& profile = app->getProfile();
    kdx_singlebyte::XmlNode* root = FindChild(profile, qmchat_detail::c_ChatProfileRoot);
    // The remembered element counts only while the profile still holds it
    // under the hero's present name (a reloaded profile or a renamed hero).
    if (historyNode && root && qmchat_detail::ContainsChild(*root, historyNode.get()) &&
        historyNode->m_NameText.name == name)
        return historyNode.get();
    // Forgotten before the new lookup, so that an early return leaves no outdated element behind.
    historyNode = nullptr;
    if (!root) {
        if (!create) return nullptr;
        root = profile.AddNode(qmchat_detail::c_ChatProfileRoot);
    }
    // Without create, a hero who has no history yet leaves the profile unchanged.
    historyNode = create ? FindOrAddChild(*root, name) : FindChild(*root, name);
    return historyNode.get();
}

void QMPrivateChat::_AddHistory(const kdx_singlebyte::XString& partner, const kdx_singlebyte::XString& text,
                                bool fromPartner) {
    // Checked before _HistoryNode(true), so an unusable partner name does not leave an empty hero
    // element in the profile. The message is still displayed, just not stored.
    if (!IsStorableElementName(partner)) return;
    kdx_singlebyte::XmlNode* node = _HistoryNode(true);
    if (!node) return;
    kdx_singlebyte::XmlNode* entries = qmchat_detail::FindOrAddChild(*node, partner);
    // At most c_MaxHistoryEntries stay, the new one included, oldest first.
    while (entries->m_Nodes.size() >= c_MaxHistoryEntries) entries->DelNode(0);
    // Each entry holds the text in "m" and the speaker in "s", "he" for the partner and "i" for
    // the hero.
    kdx_singlebyte::XmlNode* entry = entries->AddNode("d");
    entry->AddAttrib("m") = text;
    entry->AddAttrib("s") = fromPartner ? "he" : "i";
}

void QMPrivateChat::receivedMsg(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& sender,
                                const kdx_singlebyte::XString& target, bool voice, unsigned int voiceId,
                                unsigned int voiceLength, unsigned char vip) {
    stl::shared_ptr<QMHeroUnit> owner = hero.lock();
    if (!owner) return;
    // The hero's own lines pass through here too, told apart by the sender's name.
    const bool fromPartner = !qmchat_detail::SameName(sender, owner->get_ShowName());
    const kdx_singlebyte::XString me(__language_translate_utf8("我"));
    // The hero's side is replaced by "我". A line "hi" from B reads "B对我:hi", and the hero's answer
    // to B reads "我对B:hi".
    const kdx_singlebyte::XString a = fromPartner ? sender : me;
    const kdx_singlebyte::XString b = fromPartner ? me : target;
    if (getOriginalMsg(a, b, text).IsEmpty()) return;

    // The partner is the other side in both directions, so questions and answers end up under one
    // history element and one message name.
    const kdx_singlebyte::XString& partner = fromPartner ? sender : target;
    _AddHistory(partner, text, fromPartner);

    _DropOldest(c_MaxPrivateMessages, voice, voiceId, voiceLength, vip);
    PrivateMsgUnit unit;
    unit.self = !fromPartner;
    unit.name = partner;
    unit.text.Format(__language_translate_format_utf8("%s对%s:%s"), a.c_str(), b.c_str(), text.c_str());
    unit.voiceId = voiceId;
    unit.voice = voice;
    unit.voiceLength = voiceLength;
    unit.vipLevel = vip;
    messages.push_back(unit);
    // Listeners get the real sender and target names, not the "我" used in the text.
    chatEvent(ChatEvent_Added, type, 0, unit.text, sender, target, voice, voiceId, voiceLength, vip);
}

bool QMPrivateChat::Initialize(const stl::shared_ptr<QMHeroUnit>& owner) {
    QMBaseChat::Initialize(owner);
    historyNode = nullptr;
    // Only looks for an existing element, so attaching a hero does not write to the profile. With
    // an empty owner the remembered element stays cleared.
    if (owner) _HistoryNode(false);
    return true;
}

kdx_singlebyte::XString QMPrivateChat::getOriginalMsg(const kdx_singlebyte::XString& a,
                                                      const kdx_singlebyte::XString& b,
                                                      const kdx_singlebyte::XString& text) {
    kdx_singlebyte::XString out;
    // A translated format must keep four %s in this order, or the label, names and text change
    // places.
    out.Format(__language_translate_format_utf8("%s%s对%s:%s"), __language_translate_utf8(c_vMsgNames[ChatType_Private]),
               a.c_str(), b.c_str(), text.c_str());
    return out;
}

// ---- QMGuildChat ----

void QMGuildChat::say(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& target) {
    stl::shared_ptr<QMHeroUnit> owner = hero.lock();
    if (!owner || !owner->guildSubject) return;
    kdx_singlebyte::XString masked = text;
    // Masked before Talk, so the guild and the local display get the same text. A line reduced to
    // nothing is not sent.
    replaceKeywords(masked);
    if (masked.IsEmpty()) return;
    // The guild subject sends it and refuses without a guild.
    if (!owner->guildSubject->Talk(masked)) return;
    receivedMsg(masked, owner->get_ShowName(), target, false, 0, 0, qmchat_detail::HeroVipLevel(*owner));
}

// ---- QMSystemChat ----

void QMSystemChat::receivedMsg(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& sender,
                               const kdx_singlebyte::XString& target) {
    // With three parameters this does not override the seven-parameter receivedMsg of QMBaseChat.
    // An empty text is ignored before _DropOldest can remove anything.
    if (text.IsEmpty()) return;
    PrivateMsgUnit unit;
    if (!sender.IsEmpty()) {
        unit.text = getOriginalMsg(sender, target, text);
    } else {
        // Without a sender the system label takes the place of the name.
        unit.text.Format("%s:%s", __language_translate_utf8(c_vMsgNames[ChatType_System]), text.c_str());
    }
    _DropOldest(c_MaxPublicMessages, false, 0, 0, 0);
    unit.name = sender;
    messages.push_back(unit);
    chatEvent(ChatEvent_Added, type, 0, unit.text, sender, kdx_singlebyte::XString(), false, 0, 0, 0);
}

void QMSystemChat::OnReciveSystemBroadcast(const kdx_singlebyte::XString& text) {
    // Listeners hear of a broadcast twice: first ChatEvent_Added with the labelled line that was
    // stored, then ChatEvent_SystemBroadcast with the bare text. An empty text skips the first but
    // still raises the second.
    receivedMsg(text, kdx_singlebyte::XString(), kdx_singlebyte::XString());
    const kdx_singlebyte::XString none;
    chatEvent(ChatEvent_SystemBroadcast, type, 0, text, none, none, false, 0, 0, 0);
}

void QMSystemChat::OnReciveSystemModuleMsg(const kdx_singlebyte::XString& text) {
    const kdx_singlebyte::XString none;
    // A module message is only announced; it does not enter the list and so pushes no older
    // message out.
    chatEvent(ChatEvent_SystemModule, type, 0, text, none, none, false, 0, 0, 0);
}

}  // namespace Tessarine
