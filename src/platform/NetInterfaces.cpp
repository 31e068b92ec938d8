/*
 * Gathers the machine's interface addresses into a list and picks one address out of it. Read
 * takes the list from the installed source or, without one, from ReadSystem, which keeps IPv4 and
 * link-layer entries in the system's order. The two Select functions work on the list they are
 * given and touch no shared state, so one reading can serve several selections. The installed
 * source is the state the calls share, and a lock guards it.
 */
#include "platform/NetInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace Tessarine {

namespace netinterfaces_detail {

std::mutex g_sourceLock;
NetInterfaceSource g_source;

}  // namespace netinterfaces_detail

NetInterfaceEntry NetInterfaceEntry::IPv4(const std::string& name, unsigned char a, unsigned char b,
                                          unsigned char c, unsigned char d, bool loopback) {
    NetInterfaceEntry e;
    e.name = name;
    e.kind = kIPv4;
    e.loopback = loopback;
    e.ipv4[0] = a;
    e.ipv4[1] = b;
    e.ipv4[2] = c;
    e.ipv4[3] = d;
    return e;
}

NetInterfaceEntry NetInterfaceEntry::Link(const std::string& name, const std::vector<unsigned char>& bytes,
                                          bool loopback) {
    NetInterfaceEntry e;
    e.name = name;
    e.kind = kLink;
    e.loopback = loopback;
    e.link = bytes;
    return e;
}

bool NetInterfaces::ReadSystem(NetInterfaceList& out) {
    out.clear();
    ifaddrs* list = nullptr;
    // The system gives one node per address, so an interface with a hardware address and two IPv4
    // addresses becomes three entries of the same name.
    if (::getifaddrs(&list) != 0) return false;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // An interface may be listed without an address, and the family below is read through that
        // pointer.
        if (!it->ifa_name || !it->ifa_addr) continue;
        NetInterfaceEntry e;
        e.name = it->ifa_name;
        e.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
        const int family = it->ifa_addr->sa_family;
        if (family == AF_INET) {
            const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
            e.kind = NetInterfaceEntry::kIPv4;
            // The address is already in network order, so a plain byte copy puts the first part of
            // the dotted form in ipv4[0] whatever the byte order of the machine.
            std::memcpy(e.ipv4, &in->sin_addr, 4);
        } else if (family == AF_PACKET) {
            const sockaddr_ll* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
            e.kind = NetInterfaceEntry::kLink;
            // The length comes from the kernel, but the array it indexes is fixed.
            const size_t n = ll->sll_halen <= sizeof(ll->sll_addr) ? ll->sll_halen : sizeof(ll->sll_addr);
            e.link.assign(ll->sll_addr, ll->sll_addr + n);
        } else {
            continue;
        }
        out.push_back(e);
    }
    ::freeifaddrs(list);
    return true;
}

bool NetInterfaces::Read(NetInterfaceList& out) {
    NetInterfaceSource source;
    {
        // The source is copied under the lock and called after its release, so a slow source holds
        // nobody up and one that calls SetSource does not deadlock on this non-recursive mutex.
        std::lock_guard<std::mutex> lock(netinterfaces_detail::g_sourceLock);
        source = netinterfaces_detail::g_source;
    }
    if (!source) return ReadSystem(out);
    out.clear();
    return source(out);
}

void NetInterfaces::SetSource(const NetInterfaceSource& source) {
    std::lock_guard<std::mutex> lock(netinterfaces_detail::g_sourceLock);
    netinterfaces_detail::g_source = source;
}

std::string NetInterfaces::SelectIPv4(const NetInterfaceList& list, const std::string& name) {
    const NetInterfaceEntry* chosen = nullptr;
    for (const NetInterfaceEntry& e : list) {
        if (e.kind != NetInterfaceEntry::kIPv4) continue;
        if (name.empty()) {
            if (!e.loopback) {
                chosen = &e;
                break;
            }
        } else if (e.name == name) {
            chosen = &e;  // the last one of that name counts
        }
    }
    if (!chosen) return std::string();
    char text[INET_ADDRSTRLEN] = {0};
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", chosen->ipv4[0], chosen->ipv4[1], chosen->ipv4[2],
                  chosen->ipv4[3]);
    return text;
}

bool NetInterfaces::SelectLink(const NetInterfaceList& list, const std::string& name,
                               unsigned char out[kLinkAddressLength]) {
    for (const NetInterfaceEntry& e : list) {
        // The length test also protects the copy below, which takes exactly six bytes from the
        // entry.
        if (e.kind != NetInterfaceEntry::kLink || e.link.size() != kLinkAddressLength) continue;
        if (name.empty()) {
            if (e.loopback) continue;
            // The loopback and zero tests apply just to the search without a name; an interface
            // asked for by name is accepted even with six zero bytes.
            bool zero = true;
            for (unsigned char b : e.link) zero = zero && b == 0;
            if (zero) continue;
        } else if (e.name != name) {
            continue;
        }
        std::memcpy(out, e.link.data(), kLinkAddressLength);
        return true;
    }
    return false;
}

}  // namespace Tessarine
