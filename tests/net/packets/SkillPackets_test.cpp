#include <gtest/gtest.h>

#include "PacketTestSupport.h"
#include "net/packets/SkillPackets.h"

namespace skillpackets_test {

using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using packet_test_support::CheckIdClasses;
using packet_test_support::IdClass;

const NetDirection In = NetDirection_Received;
const NetDirection Out = NetDirection_Sent;

// Every skill packet is a generic class; only the ids are checked here.
TEST(SkillPacketsIds, EachDirectionHasItsClass) {
    const IdClass ids[] = {
        {In, 298, "NetPacket_IntInt"},
        {In, 299, "NetPacket_Int"},
        {In, 302, "NetPacket_IntInt"},
        {In, 303, "NetPacket_Int"},
        {In, 304, "NetPacket_IntInt"},
        {Out, 298, "NetPacket_IntInt"},
        {Out, 299, "NetPacket_Int"},
        {Out, 300, "NetPacket_Int"},
        {Out, 302, "NetPacket_IntInt"},
        {Out, 303, "NetPacket_Int"},
        {Out, 304, "NetPacket_IntInt"},
        // Raising a skill has no answer of its own.
        {In, 300, nullptr},
    };
    CheckIdClasses(ids);
}

}  // namespace skillpackets_test
