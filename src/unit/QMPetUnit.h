#pragma once
// One of the hero's pets: a plain model object (not a unit) with experience,
// level, quality, stars, three growth values and four internal-dan slots.

#include <cstdint>

#include "base/KdxHelper.h"
#include "base/shared_ptr.h"
#include "tables/RoleAttribute.h"

namespace Tessarine {

class QMHeroUnit;
class NetPacket_AddPet;
class NetPacketSynchPet;

class QMPetUnit {
public:
    static constexpr unsigned kDanSlotCount = 4;
    // Dan slot values besides an item id.
    static constexpr int kDanClosed = -1;
    static constexpr int kDanOpen = 0;

    QMPetUnit();

    // A new pet (packet 306); always true.
    bool Initialize(const stl::shared_ptr<QMHeroUnit>& hero, const NetPacket_AddPet& packet);
    // One pet of a pet list (packet 307); always true.
    bool Initialize(const stl::shared_ptr<QMHeroUnit>& hero, const NetPacketSynchPet& packet);

    // Adds experience and rises as many levels as it pays for, never above
    // the master hero's level.
    virtual void AddExp(unsigned n);
    virtual unsigned get_Exp() const { return exp; }
    // (level + 19) x whole units of the growth.
    virtual unsigned get_Strenth() const;
    virtual unsigned get_Intelligence() const;
    virtual unsigned get_Muscle() const;
    // Opens acupoint i (0..3); other indices are ignored.
    virtual void openAcupoint(unsigned i);
    // Puts dan itemId in slot i (0..3); other indices are ignored.
    virtual void InlayInternalDan(unsigned i, unsigned itemId);
    // The record's "Guid"; the null GUID without a record.
    virtual const _GUID& GetPetIdentify() const;
    virtual ~QMPetUnit();

    // Slots holding a dan.
    unsigned GetInternalDanCount() const;
    // Slot i, or kDanClosed for an index above 3.
    int GetDanSlot(unsigned i) const;

    stl::weak_ptr<QMHeroUnit> master;
    // The pet's record or the fallback record; not owned.
    const PetAttribute* petAttribute;
    uint32_t exp;
    uint32_t level;
    uint32_t quality;
    uint32_t growthSum;
    uint32_t stars;
    // Growth values in hundredths.
    uint32_t strengthGrowth;
    uint32_t intelligenceGrowth;
    uint32_t muscleGrowth;
    uint32_t carried;
    // The PetEggAttribute the pet hatched from.
    uint32_t eggId;
    // -1 closed, 0 open and empty, otherwise the inlaid dan's item id.
    int32_t danSlots[kDanSlotCount];

private:
    QMPetUnit(const QMPetUnit&) = delete;
    QMPetUnit& operator=(const QMPetUnit&) = delete;
};

}  // namespace Tessarine
