/*
 * Builds a player unit from a profession record, either for a named player with an equipment
 * wallet or from a battle definition read off a stream. Both ways go through the record-based
 * Initialize, which gives the unit its own battle attributes and a fresh controller; name and
 * level are filled in afterwards. WriteBattleUnitDefine and ReadBattleUnitDefine must keep the
 * same field order.
 */
#include "unit/QMPlayerUnit.h"

#include <cstring>

#include "app/Language.h"
#include "battle/BattleManager.h"
#include "tables/AttributeContent.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace qmplayerunit_detail {

_AttributeList<HeroAttribute>& HeroTable() {
    return AttributeContent::__LoadAttributeList__<HeroAttribute>("db/HeroAttribute.xml");
}

}  // namespace qmplayerunit_detail

stl::shared_ptr<QMPlayerUnit> QMPlayerUnit::make() {
    stl::shared_ptr<QMPlayerUnit> unit = stl::shared_ptr<QMPlayerUnit>::make();
    unit->self = unit;
    return unit;
}

QMPlayerUnit::QMPlayerUnit() : heroAttribute(nullptr), self(), guildName() {
    kind = QMUC_Player;
}

QMPlayerUnit::~QMPlayerUnit() {}

bool QMPlayerUnit::Initialize(unsigned id, const HeroAttribute* record) {
    if (!record) return false;
    unitId = id;
    heroAttribute = record;
    // The fighter part of the profession record: role, battle values, skills.
    REF<BattleAttribute> copy;
    // A copy, because name and level are written into it later and the table's record is shared by
    // all players of that profession.
    copy.CreateInstance(static_cast<const BattleAttribute&>(*record));
    attribute = copy.get();
    battleData = &copy->BD;
    // The old controller is detached only while it still names this unit, so one since given to
    // another owner is left alone.
    if (controller && controller->get_Owner() == this) controller->SetOwner(nullptr);
    controller = BattleManager_Player::make();
    if (controller) controller->SetOwner(this);
    return true;
}

bool QMPlayerUnit::Initialize(unsigned id, const kdx_singlebyte::XString& name, unsigned char profession,
                              unsigned level) {
    const _AttributeList<HeroAttribute>& table = qmplayerunit_detail::HeroTable();
    if (table.records.empty()) return false;
    const HeroAttribute* record = nullptr;
    for (const REF<HeroAttribute>& candidate : table.records) {
        // The first record with the profession wins; without a match the unit stays untouched.
        if (candidate && static_cast<unsigned>(candidate->Profession) == profession) {
            record = candidate.get();
            break;
        }
    }
    // Must come before the name and level, since it creates the attribute they are written to.
    if (!record || !Initialize(id, record)) return false;
    attribute->Name = name;
    attribute->Level = static_cast<int32_t>(level);
    wallets[Wallet_0] = stl::shared_ptr<QMWallet>::make(this, Wallet_0);
    wallets[Wallet_0]->ResizeSlot(kEquipSlots, WalletSynch_Silent);
    return true;
}

void QMPlayerUnit::OnFinalDestroy() {
    // Another player's wallets are its own and go with the unit.
    QMBattleUnit::OnFinalDestroy();
}

kdx_singlebyte::XString QMPlayerUnit::GetGuildName() const {
    return guildName;
}

bool QMPlayerUnit::WriteBattleUnitDefine(NetWriteStream& stream) {
    // Without a record there is nothing to name the player by.
    if (!heroAttribute || !attribute) return false;
    const unsigned char kindByte = kDefineKind;
    // The order is kind byte, record ID, level, name.
    stream.Write(&kindByte, 1);
    stream.WriteUInt32(heroAttribute->ID);
    stream.WriteUInt32(static_cast<uint32_t>(attribute->Level));
    const char* name = __language_translate_utf8(attribute->Name.c_str());
    stream.WriteBinary(name, name ? static_cast<unsigned int>(std::strlen(name)) : 0u);
    return true;
}

// Reading starts at the record ID, so the kind byte must already be consumed. A failure after
// Initialize returns false but leaves the record and controller set.
bool QMPlayerUnit::ReadBattleUnitDefine(NetReadStream& stream) {
    const unsigned id = stream.ReadUInt32();
    if (stream.error) return false;
    const HeroAttribute* record = qmplayerunit_detail::HeroTable().FindAttribute(id);
    // The unit id is 0 here, and this path creates no wallet.
    if (!record || !Initialize(0, record)) return false;
    attribute->Level = static_cast<int32_t>(stream.ReadUInt32());
    stream >> attribute->Name;
    // A definition cut short is not a player.
    return !stream.error;
}

}  // namespace Tessarine
