#pragma once
// Shared by the tests of the game's requests and answers: the frame of a
// packet as the other side writes it, and the toast a step showed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCLabelTTF.h"
#include "net/NetPacket.h"
#include "ui/screens/entry/TipInfoLayer.h"

namespace test_support {

inline std::vector<unsigned char> PacketFrame(Tessarine::NetPacket& packet) {
    Tessarine::NetWriteStream out;
    EXPECT_TRUE(packet.WriteFrame(out));
    return std::vector<unsigned char>(out.buffer.begin(), out.buffer.end());
}

// A packet arriving on the application's game connection, through the
// receive dispatch.
inline void ReceiveGamePacket(Tessarine::AppDelegate& app, Tessarine::NetPacket& packet) {
    std::vector<unsigned char> frame = PacketFrame(packet);
    app.onReceiveClientData(&app.getGameClient(), frame.data(), static_cast<long>(frame.size()));
}

inline std::vector<unsigned char> IntPacketFrame(unsigned short id, int value) {
    Tessarine::NetPacket_Int packet(id);
    packet.n1 = value;
    return PacketFrame(packet);
}

inline std::vector<unsigned char> IntIntPacketFrame(unsigned short id, int a, int b) {
    Tessarine::NetPacket_IntInt packet(id);
    packet.n1 = a;
    packet.n2 = b;
    return PacketFrame(packet);
}

// The newest line of the shared toast panel ("" when none shows); the panel
// is purged, so the next toast shows at once.
inline std::string TakeToast() {
    std::string text;
    if (Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo()) {
        cocos2d::CCLabelTTF* line = tip->getLine(0);
        if (line && line->isVisible()) text = line->getString();
    }
    Tessarine::TipInfoLayer::purgeData();
    return text;
}

}  // namespace test_support
