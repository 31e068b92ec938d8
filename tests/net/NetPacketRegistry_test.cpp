/*
 * Checks the registry that turns a direction, a packet id and a server-list flag into a packet
 * class, and the describers that print a packet as one line of fields. Ids lead to class names
 * through the id tables, and the names lead to registered creators. The lookup tests compare those
 * tables with the shared registry and send default packets through a write and a read. The
 * describe tests fix the exact text, including escapes, shortening and redaction.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/NetPacketRegistry.h"

using namespace Tessarine;

namespace netpacketregistry_test {

// The describer is chosen by the packet's id, direction and connection, not by its C++ type. The
// arguments must therefore match the tables: a server-list packet needs svrlist set, and a
// received one needs dir. The two marker texts tell a missing class or describer apart from one
// that refuses the packet.
std::string Describe(const NetPacket& p, bool redact = false, bool svrlist = false,
                     NetDirection dir = NetDirection_Sent) {
    const NetPacketClass* cls = NetPacketRegistry::Instance().Find(dir, p.id, svrlist);
    if (!cls || !cls->describe) return "<none>";
    NetFieldLine line(redact);
    if (!cls->describe(p, line)) return "<mismatch>";
    return line.Text();
}

TEST(NetPacketRegistryLookup, ClassesByDirectionAndId) {
    const NetPacketRegistry& reg = NetPacketRegistry::Instance();
    std::unique_ptr<NetPacket> pet = reg.Create(NetDirection_Received, 307);
    ASSERT_NE(pet, nullptr);
    EXPECT_NE(dynamic_cast<NetPacketSynchPet*>(pet.get()), nullptr);
    EXPECT_EQ(pet->id, 307);
    // Same id, other direction, other class.
    std::unique_ptr<NetPacket> petAsk = reg.Create(NetDirection_Sent, 307);
    // Id 307 means a pet packet when received and a string packet when sent, so an id alone does
    // not identify a class.
    EXPECT_NE(dynamic_cast<NetPacket_String*>(petAsk.get()), nullptr);
    EXPECT_NE(dynamic_cast<NetPacket_5String*>(reg.Create(NetDirection_Sent, 34).get()), nullptr);
    EXPECT_NE(dynamic_cast<NetPacket_ListGameServer*>(reg.Create(NetDirection_Received, 8, true).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<NetPacket_IntIntString*>(reg.Create(NetDirection_Sent, 17, true).get()), nullptr);

    // The merged packet has no class; unknown ids have nothing.
    EXPECT_EQ(reg.Create(NetDirection_Received, 1), nullptr);
    EXPECT_EQ(reg.Find(NetDirection_Received, 3), nullptr);
    // Id 8 was created above with the server-list flag. Without the flag the same id finds
    // nothing, which shows that the two connections have separate tables.
    EXPECT_EQ(reg.Create(NetDirection_Received, 8), nullptr);
    EXPECT_EQ(reg.FindClass(""), nullptr);
    EXPECT_EQ(reg.FindClass(nullptr), nullptr);
}

// Every id of both directions (and of the server-list connection) has its class
// registered under the name the id tables give, and a packet of it can be made.
TEST(NetPacketRegistryLookup, EveryIdOfTheTablesHasItsClass) {
    const NetPacketRegistry& reg = NetPacketRegistry::Instance();
    struct Table {
        NetDirection dir;
        bool svrlist;
        const PacketIdInfo* ids;
        size_t count;
    } tables[] = {
        {NetDirection_Received, false, c_ReceivedPacketIds, c_ReceivedPacketIdCount},
        {NetDirection_Sent, false, c_SentPacketIds, c_SentPacketIdCount},
        {NetDirection_Received, true, c_SvrlistReceivedPacketIds, c_SvrlistReceivedPacketIdCount},
        {NetDirection_Sent, true, c_SvrlistSentPacketIds, c_SvrlistSentPacketIdCount},
    };
    // A table entry whose class was never registered fails here by name, so a new id needs its
    // class registered as well.
    for (const Table& t : tables) {
        for (size_t i = 0; i < t.count; ++i) {
            const PacketIdInfo& info = t.ids[i];
            if (info.className[0] == '\0') continue;  // the merged packet
            SCOPED_TRACE(testing::Message() << "dir " << t.dir << " svrlist " << t.svrlist << " id " << info.id);
            const NetPacketClass* cls = reg.Find(t.dir, info.id, t.svrlist);
            ASSERT_NE(cls, nullptr) << info.className;
            EXPECT_EQ(cls->className, info.className);
            // The same class can serve several ids, so Create has to stamp the requested id on the
            // packet.
            std::unique_ptr<NetPacket> p = reg.Create(t.dir, info.id, t.svrlist);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->id, info.id);
        }
    }
}

TEST(NetPacketRegistryLookup, EveryRegisteredIdRoundTrips) {
    const NetPacketRegistry& reg = NetPacketRegistry::Instance();
    int checked = 0;
    for (NetDirection dir : {NetDirection_Received, NetDirection_Sent}) {
        const PacketIdInfo* table = dir == NetDirection_Received ? c_ReceivedPacketIds : c_SentPacketIds;
        const size_t count = dir == NetDirection_Received ? c_ReceivedPacketIdCount : c_SentPacketIdCount;
        for (size_t i = 0; i < count; ++i) {
            std::unique_ptr<NetPacket> p = reg.Create(dir, table[i].id);
            if (!p) continue;
            SCOPED_TRACE(table[i].id);
            // The read stream points into out.buffer, so out has to stay alive until the read is
            // finished.
            NetWriteStream out;
            ASSERT_TRUE(p->WriteFrame(out));
            std::unique_ptr<NetPacket> back = reg.Create(dir, table[i].id);
            NetReadStream in(out.buffer.data(), static_cast<unsigned long>(out.buffer.size()));
            EXPECT_TRUE(back->ReadStream(in));
            // Reading must use up the whole frame. Bytes left over would mean that the reader and
            // writer of a class disagree about its fields, even though the read succeeded.
            EXPECT_EQ(in.pos, in.size);
            EXPECT_EQ(back->id, table[i].id);
            ++checked;
        }
    }
    // Ids without a class are skipped, so the loop could pass without checking anything. The lower
    // limit guards against a registry that is mostly empty.
    EXPECT_GT(checked, 200);
}

TEST(NetPacketRegistryLookup, RegisterAddsAndReplaces) {
    // A local registry starts empty and leaves the shared instance untouched.
    NetPacketRegistry reg;
    EXPECT_EQ(reg.Count(), 0u);
    EXPECT_FALSE(reg.Register("", &NetPacketCreate<NetPacket_Int>));
    EXPECT_FALSE(reg.Register("NetPacket_Int", nullptr));
    // The wrong creator is registered under this name on purpose. The second call has to replace
    // it, so the count stays 1 and id 6, which the tables map to this name, yields the second
    // class.
    EXPECT_TRUE(reg.Register("NetPacket_IntInt", &NetPacketCreate<NetPacket_Int>));
    EXPECT_TRUE(reg.Register("NetPacket_IntInt", &NetPacketCreate<NetPacket_IntInt>));
    EXPECT_EQ(reg.Count(), 1u);
    std::unique_ptr<NetPacket> p = reg.Create(NetDirection_Received, 6);
    EXPECT_NE(dynamic_cast<NetPacket_IntInt*>(p.get()), nullptr);
    EXPECT_EQ(reg.FindClass("NetPacket_IntInt")->className, "NetPacket_IntInt");
}

TEST(NetPacketRegistryDescribe, FieldLines) {
    NetPacket_IntIntString ask(17);
    ask.n1 = 65536;
    ask.n2 = 916;
    ask.str1 = "ios";
    EXPECT_EQ(Describe(ask, false, true), "n1=65536 n2=916 str1=\"ios\"");

    NetPacket_String odd(52);
    // The length is passed explicitly because the text contains a zero byte, which would otherwise
    // end it after d. Quotes and backslashes get a backslash, and control bytes become \x with two
    // hex digits, so the newline prints as \x0a.
    odd.str1 = kdx_singlebyte::XString("a\"b\\c\nd\0e", 9);
    EXPECT_EQ(Describe(odd), "str1=\"a\\\"b\\\\c\\x0ad\\x00e\"");

    NetPacket_String longText(52);
    longText.str1 = std::string(300, 'x').c_str();
    // Only the first 120 bytes are printed, and the full length follows outside the quotes so that
    // the cut is visible.
    EXPECT_EQ(Describe(longText), "str1=\"" + std::string(120, 'x') + "\"...(300 bytes)");

    NetPacket_ListGameServer list(8);
    list.defaultIndex = 1;
    list.servers.resize(1);
    list.servers[0].name = "one";
    list.servers[0].host = "127.0.0.1";
    list.servers[0].port = 9000;
    list.servers[0].serverId = 3;
    // The names are held in a set, so they print in sorted order and not in the order given here.
    list.servers[0].platforms = {"ios", "all"};
    EXPECT_EQ(Describe(list, false, true, NetDirection_Received),
              "defaultIndex=1 servers=[{name=\"one\" host=\"127.0.0.1\" port=9000 id=3 "
              "platforms=[\"all\" \"ios\"]}]");

    NetPacket_Ping ping(10);
    ping.value = 42;
    EXPECT_EQ(Describe(ping), "value=42");
    NetPacket_Null none(39);
    // A packet without fields gives an empty line, which differs from the marker for a missing
    // class.
    EXPECT_EQ(Describe(none, false, false, NetDirection_Received), "");
}

TEST(NetPacketRegistryDescribe, RedactionKeepsLengthsOnly) {
    NetPacket_5String login(34);
    login.str1 = "player";
    login.str2 = "secret-token";
    login.str3 = "ios";
    // An empty field still prints as <0 bytes>, so the number and order of the fields stay the
    // same under redaction.
    login.str4 = "";
    login.str5 = "chan";
    const std::string line = Describe(login, true);
    EXPECT_EQ(line, "str1=<6 bytes> str2=<12 bytes> str3=<3 bytes> str4=<0 bytes> str5=<4 bytes>");
    EXPECT_EQ(line.find("secret"), std::string::npos);
    // A GUID field too.
    NetPacket_Guid hero(60);
    hero.guid = _String2Guid("3D000001-0000-0000-0000-0000000000AB");
    EXPECT_EQ(Describe(hero, true), "guid=<16 bytes>");
    // The GUID was given with an upper-case AB, and the plain text shows it in lower case.
    EXPECT_NE(Describe(hero).find("ab"), std::string::npos);

    // A describer handed a packet of another class writes nothing.
    NetPacket_Int wrong(34);
    EXPECT_EQ(Describe(wrong), "<mismatch>");
}

}  // namespace netpacketregistry_test
