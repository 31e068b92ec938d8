#include "app/AppPingScheduler.h"

namespace Tessarine {

// No heartbeat can be installed yet, so there are no counters to change.
void Ping_ClientMsgSend() {}
void Ping_ServerMsgReturn() {}

}  // namespace Tessarine
