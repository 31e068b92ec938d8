#include "unit/QMPetUnit.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "app/Language.h"
#include "net/NetPacket.h"
#include "net/packets/PetPackets.h"
#include "tables/AttributeContent.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmpetunit_detail {

_AttributeList<PetAttribute>& PetTable() {
    return AttributeContent::__LoadAttributeList__<PetAttribute>("db/PetAttribute.xml");
}

// Stand-ins for a pet the table lacks, one per packet kind, kept for the run.
PetAttribute* NamedFallback(REF<PetAttribute>& slot) {
    if (!slot) slot.CreateInstance();
    slot->Name = __language_translate_utf8("未知伙伴");
    return slot.get();
}

const PetAttribute* RecordOfNewPet(unsigned id) {
    static REF<PetAttribute> c_ErrorPetAttribute;
    const PetAttribute* record = PetTable().FindAttribute(id);
    return record ? record : NamedFallback(c_ErrorPetAttribute);
}

const PetAttribute* RecordOfListedPet(unsigned id) {
    static REF<PetAttribute> c_ErrorPetAttribute;
    const PetAttribute* record = PetTable().FindAttribute(id);
    return record ? record : NamedFallback(c_ErrorPetAttribute);
}

// A slot value below "closed" means nothing the screens know; it is closed.
int32_t CheckedDanValue(int value) {
    return value < QMPetUnit::kDanClosed ? QMPetUnit::kDanClosed : value;
}

unsigned long long GrowthSum(uint32_t a, uint32_t b, uint32_t c) {
    return static_cast<unsigned long long>(a) + b + c;
}

uint32_t Clamp32(unsigned long long v) {
    return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

}  // namespace qmpetunit_detail

QMPetUnit::QMPetUnit()
    : master(),
      petAttribute(nullptr),
      exp(0),
      level(0),
      quality(0),
      growthSum(0),
      stars(0),
      strengthGrowth(0),
      intelligenceGrowth(0),
      muscleGrowth(0),
      carried(0),
      eggId(0) {
    for (int32_t& slot : danSlots) slot = kDanClosed;
}

QMPetUnit::~QMPetUnit() {}

bool QMPetUnit::Initialize(const stl::shared_ptr<QMHeroUnit>& hero, const NetPacket_AddPet& packet) {
    using namespace qmpetunit_detail;
    master = hero;
    petAttribute = RecordOfNewPet(packet.petRecordId);
    exp = packet.experience;
    level = packet.level;
    quality = packet.quality;
    // A new pet starts without stars whatever the packet says.
    stars = 0;
    strengthGrowth = packet.strengthGrowth;
    intelligenceGrowth = packet.intelligenceGrowth;
    muscleGrowth = packet.muscleGrowth;
    growthSum = Clamp32(GrowthSum(strengthGrowth, intelligenceGrowth, muscleGrowth));
    carried = packet.carried;
    eggId = packet.petEggRecordId;
    for (unsigned i = 0; i < kDanSlotCount; ++i) danSlots[i] = CheckedDanValue(packet.danSlots[i]);
    return true;
}

bool QMPetUnit::Initialize(const stl::shared_ptr<QMHeroUnit>& hero, const NetPacketSynchPet& packet) {
    using namespace qmpetunit_detail;
    // w[0] names the owner; the handler has used it to pick this hero.
    master = hero;
    petAttribute = RecordOfListedPet(packet.w[1]);
    exp = packet.w[2];
    level = packet.w[3];
    quality = packet.w[4];
    stars = packet.w[5];
    strengthGrowth = packet.w[6];
    intelligenceGrowth = packet.w[7];
    muscleGrowth = packet.w[8];
    growthSum = Clamp32(GrowthSum(strengthGrowth, intelligenceGrowth, muscleGrowth));
    carried = packet.w[9];
    eggId = packet.w[10];
    for (unsigned i = 0; i < kDanSlotCount; ++i) danSlots[i] = CheckedDanValue(packet.d[i]);
    return true;
}

void QMPetUnit::AddExp(unsigned n) {
    using namespace qmpetunit_detail;
    exp = Clamp32(static_cast<unsigned long long>(exp) + n);
    // The rows are written by the loading worker until the flag is set.
    if (!theAtt.isGlobalDatabaseLoaded()) return;
    const std::vector<PetLevelTable>& rows = theAtt.petLevels;
    // A pet without a living hero cannot rise: it keeps at most one level.
    const stl::shared_ptr<QMHeroUnit> hero = master.lock();
    const int heroLevelValue = hero ? hero->get_Level() : 0;
    const uint32_t heroLevel = heroLevelValue > 0 ? static_cast<uint32_t>(heroLevelValue) : 0u;
    for (;;) {
        const PetLevelTable* row = FindLevelRowUpToLast(rows, static_cast<long>(level));
        // A level no row prices (any, without rows) says nothing about
        // leaving it: the pet stays.
        if (!row) return;
        const uint32_t need = static_cast<uint32_t>(row->exp);
        if (exp < need) return;
        if (level >= heroLevel) {
            exp = need;
            return;
        }
        if (row == &rows.back()) {
            // Every further level costs the same: rise at once instead of
            // one level per turn.
            const uint32_t room = heroLevel - level;
            const uint32_t affordable = need == 0 ? room : exp / need;
            const uint32_t steps = std::min(room, affordable);
            level += steps;
            exp -= static_cast<uint32_t>(static_cast<unsigned long long>(steps) * need);
            continue;
        }
        level += 1;
        exp -= need;
    }
}

unsigned QMPetUnit::get_Strenth() const {
    return (level + 19u) * (strengthGrowth / 100u);
}

unsigned QMPetUnit::get_Intelligence() const {
    return (level + 19u) * (intelligenceGrowth / 100u);
}

unsigned QMPetUnit::get_Muscle() const {
    return (level + 19u) * (muscleGrowth / 100u);
}

void QMPetUnit::openAcupoint(unsigned i) {
    if (i >= kDanSlotCount) return;
    danSlots[i] = kDanOpen;
}

void QMPetUnit::InlayInternalDan(unsigned i, unsigned itemId) {
    if (i >= kDanSlotCount) return;
    // An id the slot cannot hold would read back as a closed or unknown slot.
    if (itemId > static_cast<unsigned>(INT32_MAX)) return;
    danSlots[i] = static_cast<int32_t>(itemId);
}

const _GUID& QMPetUnit::GetPetIdentify() const {
    static const _GUID s_qmpetunitNullGuid = {};
    return petAttribute ? petAttribute->Guid : s_qmpetunitNullGuid;
}

unsigned QMPetUnit::GetInternalDanCount() const {
    unsigned count = 0;
    for (int32_t slot : danSlots)
        if (slot > 0) ++count;
    return count;
}

int QMPetUnit::GetDanSlot(unsigned i) const {
    return i < kDanSlotCount ? danSlots[i] : kDanClosed;
}

}  // namespace Tessarine
