#pragma once
// The machine's network interfaces as the shell needs them: IPv4 addresses
// (sent with the user id) and hardware addresses (the device id). Tests put a
// list of their own in place of the system's.

#include <functional>
#include <string>
#include <vector>

namespace Tessarine {

// One address of one interface, in the order the system lists them.
struct NetInterfaceEntry {
    enum Kind { kOther, kIPv4, kLink };

    std::string name;
    Kind kind = kOther;
    bool loopback = false;
    // kIPv4: the address bytes in network order.
    unsigned char ipv4[4] = {0, 0, 0, 0};
    // kLink: the hardware address bytes.
    std::vector<unsigned char> link;

    static NetInterfaceEntry IPv4(const std::string& name, unsigned char a, unsigned char b, unsigned char c,
                                  unsigned char d, bool loopback = false);
    static NetInterfaceEntry Link(const std::string& name, const std::vector<unsigned char>& bytes,
                                  bool loopback = false);
};

typedef std::vector<NetInterfaceEntry> NetInterfaceList;
// Fills the list; false when it cannot be read.
typedef std::function<bool(NetInterfaceList&)> NetInterfaceSource;

class NetInterfaces {
public:
    // The hardware addresses taken for the device id have this many bytes.
    static constexpr size_t kLinkAddressLength = 6;

    // The system's list (getifaddrs).
    static bool ReadSystem(NetInterfaceList& out);
    // The list in use: the installed source's, else the system's.
    static bool Read(NetInterfaceList& out);
    // An empty source brings the system's list back.
    static void SetSource(const NetInterfaceSource& source);

    // Dotted IPv4 text. With a name: the last entry of that interface that
    // has an IPv4 address; without: the first non-loopback one. "" for none.
    static std::string SelectIPv4(const NetInterfaceList& list, const std::string& name);
    // The 6-byte hardware address. With a name: the first of that interface;
    // without: the first non-loopback interface's that is not all zero.
    // False for none.
    static bool SelectLink(const NetInterfaceList& list, const std::string& name,
                           unsigned char out[kLinkAddressLength]);
};

}  // namespace Tessarine
