#pragma once
// The player's own hero. So far only the unit kind: the equippable units
// check hero-bound items against it and reach it as their master.

#include "unit/QMEquipableUnit.h"

namespace Tessarine {

class QMHeroUnit : public QMEquipableUnit {
public:
    QMHeroUnit();
    ~QMHeroUnit() override;
};

}  // namespace Tessarine
