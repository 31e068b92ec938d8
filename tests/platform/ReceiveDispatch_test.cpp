// Every id the game server sends reaches a handler: the application's own
// selection takes the connection's, the login's and the merged packets; the
// libraries above the dispatch register the rest at start-up. A receive id
// left without either would be dropped in silence.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "net/NetDispatch.h"
#include "net/PacketIds.h"
#include "platform/StartupRegistrations.h"

namespace receivedispatch_test {

using Tessarine::NetDispatch;

// The ids the application object's selection handles itself, with the
// handler that takes each.
struct OwnCase {
    unsigned short id;
    const char* handler;
};
const OwnCase c_OwnSelection[] = {
    {1, "MergedPacket"},     {2, "DownloadFile"},     {5, "QueryAuthInfo"},     {6, "VerifyVersion"},
    {9, "Error"},            {10, "Ping"},            {12, "UpdateAuthToken"},  {33, "QuickLoginServer"},
    {35, "BindUserPassword"}, {37, "CreateNewAccount"}, {39, "NewHero"},        {363, "NewbieComic"},
    {392, "ReportBug"},
};

class ReceiveDispatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Tessarine::RegisterGamePacketHandlers(); }
};

TEST_F(ReceiveDispatch, EveryReceivedIdHasItsHandler) {
    std::set<unsigned short> own;
    for (const OwnCase& c : c_OwnSelection) {
        const Tessarine::PacketIdInfo* info = Tessarine::FindPacketId(Tessarine::NetDirection_Received, c.id);
        ASSERT_NE(nullptr, info) << c.id << " is not a received id";
        EXPECT_EQ(std::string(c.handler), info->name) << c.id;
        own.insert(c.id);
    }
    ASSERT_EQ(277u, Tessarine::c_ReceivedPacketIdCount);
    for (size_t i = 0; i < Tessarine::c_ReceivedPacketIdCount; ++i) {
        const Tessarine::PacketIdInfo& info = Tessarine::c_ReceivedPacketIds[i];
        const bool registered = NetDispatch::GetGamePacketHandler(info.id) != nullptr;
        if (own.count(info.id))
            // One handler per id: a registered one would never be reached.
            EXPECT_FALSE(registered) << info.id << " " << info.name << " is the application's own";
        else
            EXPECT_TRUE(registered) << info.id << " " << info.name << " has no handler";
    }
}

// A handler for an id the server never sends is dead code or a wrong id.
TEST_F(ReceiveDispatch, NoHandlerStandsOnAnIdTheServerDoesNotSend) {
    for (unsigned id = 1; id < NetDispatch::c_MaxPacketId; ++id)
        if (NetDispatch::GetGamePacketHandler(static_cast<unsigned short>(id)))
            EXPECT_NE(nullptr, Tessarine::FindPacketId(Tessarine::NetDirection_Received, static_cast<unsigned short>(id)))
                << id;
}

}  // namespace receivedispatch_test
