#pragma once
// Another player's character as the client shows it: in the main world, in
// the friend-assist list and on a battle field. An equippable unit built from
// that player's profession record, with its own equipment wallet.

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "net/NetStream.h"
#include "tables/RoleAttribute.h"
#include "unit/QMEquipableUnit.h"

namespace Tessarine {

class QMPlayerUnit : public QMEquipableUnit {
public:
    // The definition kind byte of another player in a packet.
    static constexpr unsigned char kDefineKind = 2;
    // Slots of the equipment wallet of a player made by name and profession.
    static constexpr unsigned long kEquipSlots = 11;

    // The unit in a shared pointer with `self` set; the battle master is not.
    static stl::shared_ptr<QMPlayerUnit> make();

    QMPlayerUnit();
    ~QMPlayerUnit() override;

    // Takes a battle record copy of the profession record and a player
    // controller; record must not be null (false when it is).
    bool Initialize(unsigned unitId, const HeroAttribute* record);
    // The first profession record of the table, then name and level, and an
    // eleven-slot equipment wallet; false for an empty table or no record.
    bool Initialize(unsigned unitId, const kdx_singlebyte::XString& name, unsigned char profession,
                    unsigned level);

    // Only the battle unit's teardown: a player's wallets are not cleared.
    void OnFinalDestroy() override;
    void OnSelect(const stl::shared_ptr<QMUnit>& unit) override {}
    kdx_singlebyte::XString GetGuildName() const override;

    // Kind byte 2, record id, level, translated name.
    bool WriteBattleUnitDefine(NetWriteStream& stream) override;
    bool ReadBattleUnitDefine(NetReadStream& stream) override;

    // The profession record the unit was built from (not owned); null until
    // initialised.
    const HeroAttribute* heroAttribute;
    stl::weak_ptr<QMPlayerUnit> self;
    kdx_singlebyte::XString guildName;
};

}  // namespace Tessarine
