/*
 * Checks the packet id tables, one per direction, and the lookups over them. The first test fixes
 * the size, order and id range of both tables and sends each entry through FindPacketId, and the
 * others build on that order. Further tests compare the ids shared by both directions with a fixed
 * list, pin the names and classes of selected entries, and check that unknown ids give null. The
 * server list has its own lookup, whose answers differ from the main tables for the same id.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "net/PacketIds.h"

using namespace Tessarine;

namespace packetids_test {

// Keeps the table's order, which the comparison with the sorted list of shared ids depends on.
std::vector<unsigned short> Ids(const PacketIdInfo* table, size_t count) {
    std::vector<unsigned short> ids;
    for (size_t i = 0; i < count; ++i) ids.push_back(table[i].id);
    return ids;
}

// One expected table entry. The strings repeat the table's own spelling, unusual forms included,
// so changing a name there means changing it here as well.
struct SpotCase {
    NetDirection dir;
    unsigned short id;
    const char* name;
    const char* className;
};

TEST(PacketIdTables, CountsOrderAndRange) {
    // Adding or removing an id changes these totals on purpose. With 111 ids shared, the two
    // tables cover 277 + 171 - 111 = 337 different ids.
    EXPECT_EQ(c_ReceivedPacketIdCount, 277u);
    EXPECT_EQ(c_SentPacketIdCount, 171u);
    for (NetDirection dir : {NetDirection_Received, NetDirection_Sent}) {
        const PacketIdInfo* table = dir == NetDirection_Received ? c_ReceivedPacketIds : c_SentPacketIds;
        const size_t count = dir == NetDirection_Received ? c_ReceivedPacketIdCount : c_SentPacketIdCount;
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(table[i].id);
            // Strictly increasing: sorted, no id twice (lookups rely on it).
            if (i > 0) {
                EXPECT_LT(table[i - 1].id, table[i].id);
            }
            EXPECT_GE(table[i].id, 1);
            EXPECT_LE(table[i].id, 396);
            ASSERT_NE(table[i].name, nullptr);
            EXPECT_GT(std::strlen(table[i].name), 0u);
            // A missing class is an empty string, not null, so callers can use the pointer without
            // a check.
            ASSERT_NE(table[i].className, nullptr);
            // Every id but the merged packet names a packet class.
            if (table[i].id != 1 || dir == NetDirection_Sent) {
                // Compares just the first nine characters, so NetPacketSynchPet, which has no
                // underscore, passes too.
                EXPECT_EQ(std::string(table[i].className).compare(0, 9, "NetPacket"), 0);
            }
            // Compares addresses, not contents: the lookup has to return the table's own entry,
            // and the one for the right direction.
            EXPECT_EQ(FindPacketId(dir, table[i].id), &table[i]);
        }
    }
}

TEST(PacketIdTables, IdsInBothDirectionsAreThe111) {
    // The list of ids used in both directions, as the protocol documents it.
    const std::vector<unsigned short> expected = {
        2,   6,   10,  35,  37,  39,  41,  46,  52,  53,  54,  57,  58,  60,  65,  67,  70,  76,  84,
        85,  86,  90,  91,  93,  94,  95,  96,  98,  105, 107, 112, 122, 135, 136, 137, 139, 140, 144,
        146, 147, 148, 157, 160, 161, 162, 163, 166, 167, 169, 172, 189, 190, 195, 203, 209, 214, 239,
        241, 243, 255, 256, 258, 260, 262, 275, 279, 280, 287, 298, 299, 302, 303, 304, 307, 308, 309,
        310, 312, 315, 316, 317, 318, 319, 326, 329, 330, 331, 333, 335, 342, 344, 346, 350, 351, 352,
        357, 361, 366, 367, 369, 370, 373, 374, 377, 378, 379, 384, 386, 387, 388, 390};
    ASSERT_EQ(expected.size(), 111u);
    const std::vector<unsigned short> received = Ids(c_ReceivedPacketIds, c_ReceivedPacketIdCount);
    std::set<unsigned short> sent;
    for (unsigned short id : Ids(c_SentPacketIds, c_SentPacketIdCount)) sent.insert(id);
    std::vector<unsigned short> both;
    // Walks the received ids in table order, so the result is ascending like the expected list. A
    // vector compare then catches missing, extra and misplaced ids in one step.
    for (unsigned short id : received)
        if (sent.count(id)) both.push_back(id);
    EXPECT_EQ(both, expected);
}

TEST(PacketIdTables, SpotChecks) {
    // An id means something only together with its direction: 2 is DownloadFile when received and
    // DownFile when sent, with different classes. Names are not unique either, as 122 and 124 are
    // both DeleteSociety, so look entries up by direction and id, not by name.
    const SpotCase cases[] = {
        {NetDirection_Received, 1, "MergedPacket", ""},
        {NetDirection_Received, 2, "DownloadFile", "NetPacket_DownloadFile"},
        {NetDirection_Received, 5, "QueryAuthInfo", "NetPacket_StringString"},
        {NetDirection_Received, 6, "VerifyVersion", "NetPacket_IntInt"},
        {NetDirection_Received, 9, "Error", "NetPacket_IntString"},
        {NetDirection_Received, 10, "Ping", "NetPacket_Ping"},
        {NetDirection_Received, 53, "SynchItemOfPlayer", "NetPacket_SynchPlayersItems"},
        {NetDirection_Received, 114, "SynchSingleDataUInt64", "NetPacket_IntInt64"},
        {NetDirection_Received, 122, "DeleteSociety", "NetPacket_String"},
        {NetDirection_Received, 124, "DeleteSociety", "NetPacket_String"},
        {NetDirection_Received, 148, "AthleticsTopThreeName", "NetPacket_3String"},
        {NetDirection_Received, 263, "EnterWorldBoss", "NetPacket_EnterWroldBoss"},
        {NetDirection_Received, 307, "SynchPet", "NetPacketSynchPet"},
        {NetDirection_Received, 328, "OriginalSpiriSyn", "NetPacket_OriginalSpiritSyn"},
        {NetDirection_Received, 369, "NextOnlineAward", "NetPacket_IntIntInt64"},
        {NetDirection_Received, 396, "Challenge_SynPos", "NetPacket_IntIntInt"},
        {NetDirection_Sent, 2, "DownFile", "NetPacket_IntIntString"},
        {NetDirection_Sent, 6, "handshake", "NetPacket_IntIntString"},
        {NetDirection_Sent, 17, "getServerList", "NetPacket_IntIntString"},
        {NetDirection_Sent, 34, "loginGameServer", "NetPacket_5String"},
        {NetDirection_Sent, 36, "ChangePassword", "NetPacket_4String"},
        {NetDirection_Sent, 60, "FireBuddy", "NetPacket_Guid"},
        {NetDirection_Sent, 73, "Wallet_InlayGem and Wallet_DismountGem", "NetPacket_InalyGem"},
        {NetDirection_Sent, 105, "Cemetery_LiveInCemetery, Cemetery_EndExpAward and Cemetery_SpeedUpExpAward",
         "NetPacket_IntString"},
        {NetDirection_Sent, 307, "SynchPet", "NetPacket_String"},
        {NetDirection_Sent, 394, "SynPos", "NetPacket_IntInt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dir) + "/" + std::to_string(c.id));
        const PacketIdInfo* info = FindPacketId(c.dir, c.id);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name, c.name);
        EXPECT_STREQ(info->className, c.className);
    }
    // Used without a null check because the same entry is among the cases above, where a missing
    // one would already have ended the test.
    const PacketIdInfo* file = FindPacketId(NetDirection_Sent, 2);
    ASSERT_NE(file->note, nullptr);
    EXPECT_STREQ(file->note, "file request: request id, CRC-32 of the local copy or 0, file name");
}

TEST(PacketIdTables, UnknownIdsAndServerListTables) {
    // Covers both ends of the id range and the gaps inside it. Some of these ids exist in the
    // other direction: 17 is only sent, while 1, 5 and 9 are only received. A lookup that ignored
    // the direction would find them.
    const unsigned short receivedMissing[] = {0, 3, 4, 8, 17, 397, 398, 65535};
    for (unsigned short id : receivedMissing)
        EXPECT_EQ(FindPacketId(NetDirection_Received, id), nullptr) << id;
    const unsigned short sentMissing[] = {0, 1, 5, 8, 9, 397, 65535};
    for (unsigned short id : sentMissing) EXPECT_EQ(FindPacketId(NetDirection_Sent, id), nullptr) << id;

    // The server list tables are separate from the main ones. Received id 8 is found here but is
    // missing above, while 6 and 10 exist in the main received table and must not be found here.
    ASSERT_NE(FindSvrlistPacketId(NetDirection_Received, 8), nullptr);
    EXPECT_STREQ(FindSvrlistPacketId(NetDirection_Received, 8)->className, "NetPacket_ListGameServer");
    EXPECT_STREQ(FindSvrlistPacketId(NetDirection_Received, 9)->className, "NetPacket_IntString");
    EXPECT_STREQ(FindSvrlistPacketId(NetDirection_Sent, 17)->className, "NetPacket_IntIntString");
    EXPECT_EQ(FindSvrlistPacketId(NetDirection_Received, 6), nullptr);
    EXPECT_EQ(FindSvrlistPacketId(NetDirection_Received, 10), nullptr);
    EXPECT_EQ(FindSvrlistPacketId(NetDirection_Sent, 6), nullptr);
}

}  // namespace packetids_test
