#include "unit/QMHeroUnit.h"

namespace Tessarine {

QMHeroUnit::QMHeroUnit() {
    kind = QMUC_Hero;
}

QMHeroUnit::~QMHeroUnit() {}

}  // namespace Tessarine
