#pragma once
// The player's accepted missions. Only what the mission goals read is here so
// far: the accepted mission with its progress and the subject's owner (through
// the base); the subject's own state and operations come with the subject.

#include <cstdint>

#include "subject/QMSubject.h"

namespace Tessarine {

class MissionAttribute;

// One accepted mission.
class QMMission {
public:
    QMMission() : sortTag(0), recordValue(0), record(nullptr) {}

    // Order of the accepted list.
    uint32_t sortTag;
    // The progress the server reports ("R"); 0 when accepted.
    int32_t recordValue;
    // Not owned: records live as long as the table store.
    const MissionAttribute* record;
};

class QMMissionSubject : public QMSubject {
public:
    QMMissionSubject() {}
};

}  // namespace Tessarine
