#pragma once
// A companion: hired by the hero (sharing the hero's bags), or one of another
// player shown in a battle. An equippable unit built from a buddy record whose
// battle values are its record's plus its own equipment.

#include <cstdint>

#include "base/KdxHelper.h"
#include "base/shared_ptr.h"
#include "net/NetStream.h"
#include "tables/RoleAttribute.h"
#include "unit/QMEquipableUnit.h"

namespace Tessarine {

class QMHeroUnit;
class NetPacket_SynchBuddy;

class QMBuddyUnit : public QMEquipableUnit {
public:
    // The definition kind byte of a buddy in a packet.
    static constexpr unsigned char kDefineKind = 3;
    // Slots of a buddy's equipment wallet.
    static constexpr unsigned long kEquipSlots = 11;

    // Makes wallet 0; wallets 1 to 5 come from the hero in Initialize.
    QMBuddyUnit();
    ~QMBuddyUnit() override;

    // The hiring path: a hidden level-1 copy of the record, the hero as
    // master and the hero's wallets 1 to 5; false (nothing changed) for null.
    bool Initialize(const stl::shared_ptr<QMHeroUnit>& hero, const BuddyAttribute* record);
    // A hired buddy the server reported; a record the table lacks gives the
    // "unknown buddy" fallback record. Always true.
    bool Initialize(const stl::shared_ptr<QMHeroUnit>& hero, const NetPacket_SynchBuddy& packet);
    // Another player's buddy: no master, only wallet 0; false for null.
    bool Initialize(const BuddyAttribute* record, int level);

    // Kind byte 3, record id, level.
    bool WriteBattleUnitDefine(NetWriteStream& stream) override;
    bool ReadBattleUnitDefine(NetReadStream& stream) override;
    // The server reports the total; the flag is not used.
    void AddExp(unsigned value, bool show) override;
    unsigned get_Exp() const override { return exp; }
    // The base's, then for the equipment wallet: record values plus equipment.
    void OnWalletChanged(unsigned unitIndex, WalletClassify kind, unsigned slot, int unused) override;
    // The table record's "Guid"; the null GUID without a record.
    const _GUID& GetBuddyIdentify() const override;
    // The shared stand-in record ("未知伙伴") for a buddy the table lacks.
    static BuddyAttribute* UnknownBuddyAttribute();

    // The base's, without clearing the bags the buddy shares with the hero.
    void OnFinalDestroy() override;

    // The table record (or the fallback record); not owned; null at first.
    const BuddyAttribute* buddyAttribute;
    uint32_t exp;

private:
    void TakeRecord(const BuddyAttribute* record);
    // Lets go of the wallets that belong to the hero.
    void ReleaseSharedWallets();
};

}  // namespace Tessarine
