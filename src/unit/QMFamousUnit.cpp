/*
 * Sets a famous person's relation record to its empty state and copies records by plain
 * assignment, so a copy shares the pointed-to table entry with its source and nothing else.
 */
#include "unit/QMFamousUnit.h"

namespace Tessarine {

QMFamousUnit::QMFamousUnit()
    : record(nullptr),
      relation(0),
      visitStartTime(0),
      visiting(false),
      visitEvent(0),
      visitValue(0),
      visitGoods(),
      goodsTakenFlag(0),
      relationState(0),
      m_nType(0),
      m_nID(0) {}

stl::shared_ptr<QMFamousUnit> QMFamousUnit::make(const QMFamousUnit* source) {
    if (!source) return stl::shared_ptr<QMFamousUnit>();
    stl::shared_ptr<QMFamousUnit> copy = stl::shared_ptr<QMFamousUnit>::make();
    *copy = *source;
    return copy;
}

}  // namespace Tessarine
