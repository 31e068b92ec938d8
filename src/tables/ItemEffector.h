#pragma once
// What using an item does: the item record holds one effector, made by class
// id from its "Effector" child. The classes themselves act on units and
// subjects and live with the units (unit/ItemEffectors.h).

#include <cstdint>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"

namespace Tessarine {

class QMEquipableUnit;
class QMGoods;

class ItemEffector : public AuxIUnknown<ItemEffector, VIUnknown, true, _AuxAllocator> {
public:
    ItemEffector() : desc(), classId(0) {}
    ItemEffector(const ItemEffector& other) = default;
    ItemEffector& operator=(const ItemEffector& other) = default;
    ~ItemEffector() override {}

    // A new effector of the same class, count 1, fields copied.
    virtual REF<ItemEffector> Clone() const = 0;
    // Reads (load != 0) or writes the class's keys; 1.
    virtual signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) = 0;
    // 0: the goods may not be used; 1: they may; -1: they may, automatically.
    virtual int TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const = 0;
    // True when the ordinary use request is to follow.
    virtual bool DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) = 0;
    // desc, or the text the class composes (kept in desc from then on).
    virtual kdx_singlebyte::XString GetDescription() = 0;
    virtual bool IsAutoUse() const { return false; }

    // The twelve classes in their fixed order; once, at start-up, before the
    // item table loads.
    static void RegisterEffectors();
    // A new effector of the class registered under id; empty otherwise.
    static REF<ItemEffector> CreateEffector(unsigned long long id);

    kdx_singlebyte::XString desc;
    // The registry id the effector was made from; 0 in parts of a combination.
    unsigned long long classId;
};

}  // namespace Tessarine
