#pragma once
// Requests about another player that carry only the player's name, and the
// check that keeps the hero from asking them about itself.

#include "base/XString.h"

namespace Tessarine {

// Sends a string packet of this id holding the name; nothing without an app.
void SendName(unsigned short packetId, const kdx_singlebyte::XString& name);
// Whether the name is the lead hero's shown name; false without a hero.
bool IsOwnName(const kdx_singlebyte::XString& name);

}  // namespace Tessarine
