// The local server's saved hero as its database hands it back: the demo
// account signs in with parts cut from the input, so every part's reader
// meets damaged counts, lengths and values. A part it cannot read refuses
// the sign-in; whatever it takes must save again and sign in the same way,
// and a write the store refused puts the hero back from the same parts.
// Input: repeated [part index (byte), length (2 bytes, little-endian), bytes].
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "devserver/DevLogin.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"

namespace devserver_saved_parts_fuzz {

const char* const kParts[] = {"core",  "wallets", "buddies", "pets",    "missions", "shop",   "mail",
                              "newbie", "skills",  "culture", "famous",  "guild",    "home",   "rewards",
                              "active", "tower",   "activity", "timed",  "login"};
const size_t kPartCount = sizeof(kParts) / sizeof(kParts[0]);

struct Sample {
    devserver::DevWorld world;
    std::vector<devserver::WorldAccount> accounts;
    devserver::DevSessionTables tables;
};

// The sample world, read once: reading it is the cost, not what is fuzzed.
const Sample& SampleWorld() {
    static const Sample* sample = [] {
        Sample* s = new Sample();
        std::string error;
        const std::string dir = std::string(TESSARINE_ASSETS_DIR) + "/devserver";
        if (!devserver::LoadDevWorld(dir, &s->world, &error) || !devserver::LoadWorldAccounts(dir, &s->accounts, &error))
            std::abort();
        s->tables.Load(s->world);
        return s;
    }();
    return *sample;
}

std::vector<char> Frame(Tessarine::NetPacket& packet) {
    Tessarine::NetWriteStream out;
    if (!packet.WriteFrame(out)) std::abort();
    return std::vector<char>(out.buffer.begin(), out.buffer.end());
}

// Handshake and the demo login on a new session; the parts it saves after.
devserver::SavedParts SignInWith(std::vector<devserver::WorldAccount>& accounts) {
    const Sample& sample = SampleWorld();
    devserver::DevSession session(sample.world, accounts);
    sample.tables.HandTo(session);
    Tessarine::NetPacket_IntIntString hello(6);
    hello.n1 = devserver::DevSession::c_ClientVersion;
    hello.n2 = devserver::DevSession::c_ProtocolVersion;
    hello.str1 = "zh-Hans";
    Tessarine::NetPacket_5String login(34);
    login.str1 = "demo-token";
    login.str2 = "demo#127.0.0.1";
    login.str3 = "ios";
    login.str4 = "device";
    for (Tessarine::NetPacket* packet : {static_cast<Tessarine::NetPacket*>(&hello),
                                         static_cast<Tessarine::NetPacket*>(&login)}) {
        const std::vector<char> frame = Frame(*packet);
        std::vector<devserver::DevOutput> out;
        session.OnFrame(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), &out);
    }
    devserver::SavedParts parts;
    session.SaveParts(&parts);
    const devserver::WorldAccount* demo = devserver::FindAccount(accounts, "demo");
    if (!demo) std::abort();
    std::vector<devserver::DevOutput> out;
    session.Unsaved(0, demo->saved, &out);
    return parts;
}

}  // namespace devserver_saved_parts_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace devserver_saved_parts_fuzz;
    std::vector<devserver::WorldAccount> accounts = SampleWorld().accounts;
    devserver::WorldAccount* demo = devserver::FindAccount(accounts, "demo");
    if (!demo) std::abort();
    size_t at = 0;
    while (at + 3 <= size) {
        const size_t part = data[at] % kPartCount;
        size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
        at += 3;
        if (length > size - at) length = size - at;
        demo->saved[kParts[part]] = std::string(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    // What one sign-in took is saved, and a second sign-in reads that back.
    const devserver::SavedParts first = SignInWith(accounts);
    demo = devserver::FindAccount(accounts, "demo");
    if (!demo) std::abort();
    demo->saved = first;
    SignInWith(accounts);
    return 0;
}
