#pragma once
// The subject pages the server sends: the loading exchange (41) with its
// acknowledgements and end marker, single subjects outside it (42), and the
// ignored deletion (43). The network dispatch calls these with the hero each
// page is for.

#include <cstdint>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "net/packets/HeroPackets.h"

namespace Tessarine {

class QMHeroUnit;
class QMSubject;

// The acknowledgement of page `page` of series `series`: (page + 1) in the
// low 16 bits with the page sign-extended, the series above.
int32_t SubjectPageAck(short series, short page);

// Parses the text and lets the subject read its top element; false (the
// subject untouched) when the text does not parse.
bool LoadSubjectPage(QMSubject& subject, const kdx_singlebyte::XString& xml);

// Packet 41 for the lead hero (nothing without one). Both numbers negative:
// the hero finishes loading and packets 135 and 137 ask for notices and
// mail. Otherwise the named subject is enabled and loaded, and a series of 0
// or more is acknowledged, whatever became of the page. True when a subject
// read the page.
bool ApplySubjectPage(const stl::shared_ptr<QMHeroUnit>& leadHero, const NetPacket_SynchSubject& packet);

// Packet 42: owner 0 is the lead hero, any other the hero of the player on
// show (empty while the main game layer holds none). For the latter the next
// part of that player's data is asked for first; owner 1 alone refreshes
// that hero's typed subject pointers. True when a subject read the page.
bool ApplyEnableSubject(const stl::shared_ptr<QMHeroUnit>& leadHero, const stl::shared_ptr<QMHeroUnit>& viewedHero,
                        const NetPacket_EnableSubject& packet);

// Packet 43: subjects are never removed one by one.
void ApplyDeleteSubject(const NetPacket_DeleteSubject& packet);

}  // namespace Tessarine
