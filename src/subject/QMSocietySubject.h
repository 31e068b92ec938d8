#pragma once
// The hero's friends and black list: one small record of public state per
// player name, kept in byte-wise name order. The server fills it at loading
// and keeps it current (packets 122 and 124-126); the friend screens and the
// home subject read it. Names compare exactly here, byte for byte.

#include <cstdint>
#include <map>

#include "base/Delegate.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "subject/QMSubject.h"

namespace Iocp {
namespace Android {
class TcpClient;
}  // namespace Android
}  // namespace Iocp

namespace Tessarine {

class NetPacket_String;
class NetPacket_UpdateSociety;
class NetPacket_FlashSociety;

struct SocietyAttribute {
    static constexpr uint8_t c_FriendFlag = 0x01;     // clear: black list
    static constexpr uint8_t c_OnlineFlag = 0x02;
    static constexpr uint8_t c_ThroneFreeFlag = 0x08; // the player's goddess throne takes a guest

    uint32_t value = 0;
    uint16_t level = 0;
    uint8_t profession = 0;
    uint8_t byte7 = 0;
    uint8_t stealableFields = 0;  // bit i: field i may be stolen now
    uint8_t countShown = 0;
    uint8_t flags = 0;

    bool IsFriend() const { return (flags & c_FriendFlag) != 0; }
    bool IsOnline() const { return (flags & c_OnlineFlag) != 0; }
    bool ThroneIsFree() const { return (flags & c_ThroneFreeFlag) != 0; }
};

enum SocietyEvent : int {
    SE_Added = 0,    // added, moved between the lists, or the list was loaded
    SE_Removed = 1,
    SE_Refreshed = 2,
};

// Orders names byte by byte (the list's own order).
struct SocietyNameLess {
    bool operator()(const kdx_singlebyte::XString& a, const kdx_singlebyte::XString& b) const;
};

class QMSocietySubject : public QMSubject {
public:
    typedef KDX::MultDelegate<void(QMSocietySubject*, SocietyEvent, const kdx_singlebyte::XString&)> SocietyEventT;
    typedef std::map<kdx_singlebyte::XString, SocietyAttribute, SocietyNameLess> Entries;

    // Friends the hero may have (the chat's add-friend routine).
    static constexpr unsigned int c_MaxFriends = 48;

    QMSocietySubject();
    ~QMSocietySubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    const char* get_SubjectName() const override { return "Society"; }
    int get_Version() const override { return 1; }

    // The entry's record, or null.
    const SocietyAttribute* FindSociety(const kdx_singlebyte::XString& name) const;
    unsigned int GetFriendsCount() const;
    // Toasts when the name is new or changes list; events 0 (new or moved) or 2.
    bool AddSociety(const kdx_singlebyte::XString& name, const SocietyAttribute& record, bool flag);
    // As AddSociety without the toast.
    bool FlashSociety(const kdx_singlebyte::XString& name, const SocietyAttribute& record, bool flag);
    // Event 1 when the name was there.
    bool DelSociety(const kdx_singlebyte::XString& name, bool flag = false);

    const Entries& GetEntries() const { return entries; }

    Entries entries;
    SocietyEventT event;

private:
    bool Store(const kdx_singlebyte::XString& name, const SocietyAttribute& record, bool toast);
};

// The record a friend-entry packet (125, 126) carries.
SocietyAttribute SocietyAttributeOf(const NetPacket_UpdateSociety& packet);

void ProcessPacket_DeleteSociety(Iocp::Android::TcpClient* client, NetPacket_String& packet);
void ProcessPacket_UpdateSociety(Iocp::Android::TcpClient* client, NetPacket_UpdateSociety& packet);
void ProcessPacket_FlashSociety(Iocp::Android::TcpClient* client, NetPacket_FlashSociety& packet);

}  // namespace Tessarine
