#pragma once
// The hero's skill packets (shortcut keys, learning, raising, passive, XP and
// assist slots) all use the generic classes of net/NetPacket.h: ids 298
// (IntInt), 299 (Int), 300 (Int, sent only), 302 (IntInt), 303 (Int) and
// 304 (IntInt). Skills are SkillAttribute record ids; -1 is no skill.
#include "net/NetPacket.h"
