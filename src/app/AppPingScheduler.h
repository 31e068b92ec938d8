#pragma once
// The heartbeat's two counters, fed by the application object: every packet
// netSend sends and every frame the game connection receives. Both do
// nothing while no heartbeat is installed.

namespace Tessarine {

// A request went out.
void Ping_ClientMsgSend();
// The server answered (any game frame).
void Ping_ServerMsgReturn();

}  // namespace Tessarine
