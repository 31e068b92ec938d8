#pragma once
// The hero's relation with one famous person: a plain record the
// famous-person subject keeps and replaces by value.

#include <cstdint>

#include "base/KdxHelper.h"
#include "base/shared_ptr.h"

namespace Tessarine {

class FamousAttribute;

class QMFamousUnit {
public:
    QMFamousUnit();

    // An independent copy of source; empty for null.
    static stl::shared_ptr<QMFamousUnit> make(const QMFamousUnit* source);

    // The famous person; not owned.
    const FamousAttribute* record;
    // "Relation".
    uint32_t relation;
    // "VisitStartTime".
    int64_t visitStartTime;
    // "bVisit".
    bool visiting;
    // Kind and value of the running visit's event.
    uint32_t visitEvent;
    uint32_t visitValue;
    _GUID visitGoods;
    // "m_nGetGoodsFlg".
    uint32_t goodsTakenFlag;
    // "m_nState": relation stage 0..4.
    uint32_t relationState;
    // "m_nType" and "m_nID": what the server attached to this person's
    // recruitment. They belong to the person, not to the shared table record.
    uint32_t m_nType;
    uint32_t m_nID;
};

}  // namespace Tessarine
