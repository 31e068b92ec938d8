#pragma once
// The hero's four chat channels (world, private, guild, system) and the
// process-wide forbidden-word filter that masks what the player says and
// tells role and guild naming whether a text holds a forbidden word.

#include <cstddef>
#include <deque>
#include <vector>

#include "base/Delegate.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"

namespace Tessarine {

class QMHeroUnit;

// The channel kind, also the channel's place in the hero's channel array.
enum ChatType : int {
    ChatType_World = 0,
    ChatType_Private = 1,
    ChatType_Guild = 2,
    ChatType_System = 3,
    ChatType_Count = 4,
};

enum ChatEvent : int {
    ChatEvent_Added = 0,            // a message was appended
    ChatEvent_Dropped = 1,          // the oldest kept message was dropped
    ChatEvent_SystemBroadcast = 2,  // a system broadcast arrived
    ChatEvent_SystemModule = 3,     // a system module message arrived
};

// The channel tags by ChatType; translated when shown.
static const char* const c_vMsgNames[ChatType_Count] = {"【世界】", "【私聊】", "【宗门】", "【系统】"};

class QMBaseChat {
public:
    // (event, channel, 0, display text, sender, target, voice, voice id,
    // voice length, VIP level)
    typedef KDX::MultDelegate<void(ChatEvent, ChatType, int, const kdx_singlebyte::XString&,
                                   const kdx_singlebyte::XString&, const kdx_singlebyte::XString&, bool,
                                   unsigned int, unsigned int, unsigned char)>
        ChatEventDelegate;

    // One kept message.
    struct PrivateMsgUnit {
        bool self = false;             // the player's own message
        kdx_singlebyte::XString name;  // the sender; the partner on the private channel
        kdx_singlebyte::XString text;  // the display text
        unsigned int voiceId = 0;
        bool voice = false;
        unsigned int voiceLength = 0;
        unsigned char vipLevel = 0;
    };

    typedef std::vector<kdx_singlebyte::XString> KeywordList;

    // Messages kept by the world, guild and system channels.
    static constexpr size_t c_MaxPublicMessages = 30;
    // Messages kept by the private channel.
    static constexpr size_t c_MaxPrivateMessages = 10;
    // History entries kept per private partner in the profile.
    static constexpr size_t c_MaxHistoryEntries = 8;

    explicit QMBaseChat(ChatType type);
    virtual ~QMBaseChat();

    // Masks and sends what the player says, then shows it at once.
    virtual void say(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& target);
    virtual void receivedMsg(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& sender,
                             const kdx_singlebyte::XString& target, bool voice, unsigned int voiceId,
                             unsigned int voiceLength, unsigned char vip);
    virtual void OnReciveSystemBroadcast(const kdx_singlebyte::XString& text) {}
    virtual void OnReciveSystemModuleMsg(const kdx_singlebyte::XString& text) {}
    // Remembers the hero weakly; always true.
    virtual bool Initialize(const stl::shared_ptr<QMHeroUnit>& hero);
    // The tagged form of a message: "<tag>a:text".
    virtual kdx_singlebyte::XString getOriginalMsg(const kdx_singlebyte::XString& a,
                                                   const kdx_singlebyte::XString& b,
                                                   const kdx_singlebyte::XString& text);

    ChatType GetChatType() const { return type; }
    const std::deque<PrivateMsgUnit>& GetMessages() const { return messages; }
    stl::shared_ptr<QMHeroUnit> GetHero() const { return hero.lock(); }

    // ---- the forbidden-word filter (list read once from
    // "db/forbiddenkeyword.xml") ----

    // True when the text holds a forbidden word.
    static bool findKeywords(const kdx_singlebyte::XString& text);
    // Masks the first occurrence of each forbidden word, in list order.
    static void replaceKeywords(kdx_singlebyte::XString& text);
    // The same against a given list.
    static bool findKeywords(const kdx_singlebyte::XString& text, const KeywordList& words);
    static void replaceKeywords(kdx_singlebyte::XString& text, const KeywordList& words);
    // Reads the list unless it was read already (also when the read failed).
    static void __initKeywords();
    // The list, read on first use.
    static const KeywordList& __keywords();
    // Forgets the list so that the next use reads the file again (tests).
    static void __resetKeywords();
    // The words of a keyword file's bytes: the text of its first element
    // "word", split at ',', CR and LF, empty pieces dropped. Empty when the
    // bytes do not parse or hold no such element.
    static void __parseKeywords(const char* data, unsigned long length, KeywordList& out);
    // The first place in text where word matches, spaces of the text skipped
    // before each word byte; end is set just behind the last matched byte.
    // Null when it matches nowhere (an empty word never matches).
    static const char* _strstr(const char* text, size_t textLength, const char* word, size_t wordLength,
                               const char** end);

    ChatEventDelegate chatEvent;
    ChatType type;
    std::deque<PrivateMsgUnit> messages;
    stl::weak_ptr<QMHeroUnit> hero;

protected:
    // Drops the oldest message when limit or more are kept (event 1 with the
    // arguments of the message being added).
    void _DropOldest(size_t limit, bool voice, unsigned int voiceId, unsigned int voiceLength, unsigned char vip);
    // Copies the text, masks it and sends it as packet 57 when it is not
    // empty; the masked text through masked. False when nothing was sent.
    bool _SendMasked(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& target,
                     kdx_singlebyte::XString& masked);
};

class QMWorldChat : public QMBaseChat {
public:
    QMWorldChat() : QMBaseChat(ChatType_World) {}
};

class QMPrivateChat : public QMBaseChat {
public:
    QMPrivateChat() : QMBaseChat(ChatType_Private) {}

    // Sends with the target; the message shows when the server echoes it.
    void say(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& target) override;
    void receivedMsg(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& sender,
                     const kdx_singlebyte::XString& target, bool voice, unsigned int voiceId,
                     unsigned int voiceLength, unsigned char vip) override;
    // Also looks up the hero's history element in the profile.
    bool Initialize(const stl::shared_ptr<QMHeroUnit>& hero) override;
    // "<tag>a对b:text"
    kdx_singlebyte::XString getOriginalMsg(const kdx_singlebyte::XString& a, const kdx_singlebyte::XString& b,
                                           const kdx_singlebyte::XString& text) override;

    // Whether a text can be kept as an XML element name (and so name a
    // history element): a well-formed XML name, UTF-8 beyond ASCII.
    static bool IsStorableElementName(const kdx_singlebyte::XString& name);
    // The stored history of a partner under a hero's name in the profile,
    // found by exact child names; null when either name cannot be stored.
    static kdx_singlebyte::XmlNode* FindHistory(kdx_singlebyte::XmlParse& profile,
                                                const kdx_singlebyte::XString& heroName,
                                                const kdx_singlebyte::XString& partner);

    // The profile element "Chat/<hero's displayed name>"; null until found
    // or created.
    REF<kdx_singlebyte::XmlNode> historyNode;

protected:
    // The history element of the hero in the current profile, created when
    // create is set; null without a profile or a storable hero name.
    kdx_singlebyte::XmlNode* _HistoryNode(bool create);
    // Appends one entry under the partner's element.
    void _AddHistory(const kdx_singlebyte::XString& partner, const kdx_singlebyte::XString& text, bool fromPartner);
};

class QMGuildChat : public QMBaseChat {
public:
    QMGuildChat() : QMBaseChat(ChatType_Guild) {}

    // Sends through the hero's guild subject.
    void say(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& target) override;
};

class QMSystemChat : public QMBaseChat {
public:
    QMSystemChat() : QMBaseChat(ChatType_System) {}

    using QMBaseChat::receivedMsg;

    // The player cannot speak here.
    void say(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& target) override {}
    // Stored as a system message, then announced as event 2.
    void OnReciveSystemBroadcast(const kdx_singlebyte::XString& text) override;
    // Announced as event 3 only.
    void OnReciveSystemModuleMsg(const kdx_singlebyte::XString& text) override;
    virtual void receivedMsg(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& sender,
                             const kdx_singlebyte::XString& target);
};

}  // namespace Tessarine
