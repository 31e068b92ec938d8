#include "unit/QMBuddyUnit.h"

#include "app/Language.h"
#include "net/packets/HeroPackets.h"
#include "tables/AttributeContent.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace qmbuddyunit_detail {

_AttributeList<BuddyAttribute>& BuddyTable() {
    return AttributeContent::__LoadAttributeList__<BuddyAttribute>("db/BuddyAttribute.xml");
}

// Stands for a buddy the table lacks, so a buddy from the server is always
// made; kept for the run.
BuddyAttribute* ErrorBuddyAttribute() {
    static REF<BuddyAttribute> c_ErrorBuddyAttribute;
    if (!c_ErrorBuddyAttribute) c_ErrorBuddyAttribute.CreateInstance();
    c_ErrorBuddyAttribute->Name = __language_translate_utf8("未知伙伴");
    return c_ErrorBuddyAttribute.get();
}

}  // namespace qmbuddyunit_detail

BuddyAttribute* QMBuddyUnit::UnknownBuddyAttribute() {
    return qmbuddyunit_detail::ErrorBuddyAttribute();
}

QMBuddyUnit::QMBuddyUnit() : buddyAttribute(nullptr), exp(0) {
    kind = QMUC_Buddy;
    wallets[Wallet_0] = stl::shared_ptr<QMWallet>::make(this, Wallet_0);
}

QMBuddyUnit::~QMBuddyUnit() {
    // The shared bags belong to the hero: the base must not cut them off it.
    ReleaseSharedWallets();
}

void QMBuddyUnit::ReleaseSharedWallets() {
    for (unsigned k = Wallet_1; k < Wallet_Count; ++k) {
        if (wallets[k] && wallets[k]->owner != this) wallets[k].reset();
    }
}

void QMBuddyUnit::OnFinalDestroy() {
    // Only the buddy's own wallet is cleared; the hero's bags stay whole.
    ReleaseSharedWallets();
    QMEquipableUnit::OnFinalDestroy();
}

// Steps shared by every way a buddy is made.
void QMBuddyUnit::TakeRecord(const BuddyAttribute* record) {
    buddyAttribute = record;
    exp = 0;
    REF<BuddyAttribute> copy;
    copy.CreateInstance(*record);
    attribute = copy.get();
    battleData = &copy->BD;
    // Hidden until the battle field shows it.
    visible = false;
    wallets[Wallet_0]->ResizeSlot(kEquipSlots, WalletSynch_Silent);
}

bool QMBuddyUnit::Initialize(const stl::shared_ptr<QMHeroUnit>& hero, const BuddyAttribute* record) {
    if (!record) return false;
    QMEquipableUnit::master = hero;
    TakeRecord(record);
    attribute->Level = 1;
    if (hero) {
        // The buddy uses the hero's backpack, buy-back list, treasure shop,
        // gem bag and magic-equipment bag.
        for (unsigned k = Wallet_1; k < Wallet_Count; ++k) wallets[k] = hero->wallets[k];
    }
    return true;
}

bool QMBuddyUnit::Initialize(const stl::shared_ptr<QMHeroUnit>& hero, const NetPacket_SynchBuddy& packet) {
    const BuddyAttribute* record = qmbuddyunit_detail::BuddyTable().FindAttribute(packet.recordId);
    if (!record) record = qmbuddyunit_detail::ErrorBuddyAttribute();
    Initialize(hero, record);
    exp = packet.exp;
    attribute->Level = static_cast<int32_t>(packet.level);
    unitIndex = packet.slot;
    return true;
}

bool QMBuddyUnit::Initialize(const BuddyAttribute* record, int level) {
    if (!record) return false;
    TakeRecord(record);
    attribute->Level = level;
    return true;
}

bool QMBuddyUnit::WriteBattleUnitDefine(NetWriteStream& stream) {
    // Without a record there is no id to name the buddy by.
    if (!attribute) return false;
    const unsigned char kindByte = kDefineKind;
    stream.Write(&kindByte, 1);
    stream.WriteUInt32(attribute->ID);
    stream.WriteUInt32(static_cast<uint32_t>(attribute->Level));
    return true;
}

bool QMBuddyUnit::ReadBattleUnitDefine(NetReadStream& stream) {
    const unsigned id = stream.ReadUInt32();
    if (stream.error) return false;
    const BuddyAttribute* record = qmbuddyunit_detail::BuddyTable().FindAttribute(id);
    if (!record || !Initialize(stl::shared_ptr<QMHeroUnit>(), record)) return false;
    attribute->Level = static_cast<int32_t>(stream.ReadUInt32());
    // A definition cut short is not a buddy.
    return !stream.error;
}

void QMBuddyUnit::AddExp(unsigned value, bool show) {
    (void)show;
    exp = value;
    if (stl::shared_ptr<QMHeroUnit> hero = get_Master())
        hero->singleValueEvent(SVC_Exp, static_cast<int>(value), static_cast<int>(unitIndex));
}

void QMBuddyUnit::OnWalletChanged(unsigned changedUnit, WalletClassify walletKind, unsigned slot,
                                  int unused) {
    QMEquipableUnit::OnWalletChanged(changedUnit, walletKind, slot, unused);
    if (walletKind != Wallet_0) return;
    if (!buddyAttribute || !battleData) return;
    // The record's values plus the equipment; levels and subjects add nothing.
    *battleData = buddyAttribute->BD;
    *battleData += equipBattleData;
}

const _GUID& QMBuddyUnit::GetBuddyIdentify() const {
    if (!buddyAttribute) return QMEquipableUnit::GetBuddyIdentify();
    return buddyAttribute->Guid;
}

}  // namespace Tessarine
