/*
 * Keeps the hero's learned skills, checks the player's requests locally and changes the skills and
 * slots only when the server answers. The learned list owns the units, while the shortcut,
 * passive, famous, XP and battle entries are weak pointers to them, so a unit must be in the
 * learned list before a slot can find it. Passive slots feed battleData through UpdateBD; shortcut
 * and famous slots feed the battle list through InitBattleSkillVector. Changes are announced
 * through the event, with a code for what changed.
 */
#include "subject/QMSkillSubject.h"


#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "net/NetDispatch.h"
#include "tables/AttributeContent.h"
#include "tables/MoneyClassify.h"
#include "tables/RoleAttribute.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace qmskillsubject_detail {

// Each of these numbers except 300 is used in both directions: sent as a request here and
// registered for the answer in RegisterSkillPacketHandlers.
const unsigned short c_PacketShortcutKey = 298;
const unsigned short c_PacketLearn = 299;
const unsigned short c_PacketUpLevel = 300;
const unsigned short c_PacketSetPassive = 302;
const unsigned short c_PacketSetXP = 303;
const unsigned short c_PacketSetFamous = 304;

const unsigned int c_LogLearn = 11;

const int c_ClassifyActive = 0;
const int c_ClassifyPassive = 1;
const int c_ClassifyActiveToo = 2;
const int c_ClassifyItem = 3;
const int c_ClassifyXP = 5;
const int c_ClassifyFamous = 6;

_AttributeList<SkillAttribute>& SkillTable() {
    return AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml");
}

// A default-constructed GUID stands for "not set" in the table records.
bool IsNullGuid(const _GUID& guid) {
    return guid == _GUID();
}

// The -1 for a missing record equals none of the class constants, so callers can compare the
// result without a null check of their own.
int ClassifyOf(const SkillAttribute* record) {
    return record ? static_cast<int>(record->Classify) : -1;
}

const SkillAttribute* RecordOf(const stl::shared_ptr<QMSkillUnit>& unit) {
    return unit ? unit->GetSkillAttribute() : nullptr;
}

// Levels of one skill share their first level's GUID. A record naming no
// first level is its own, so unrelated records without one never merge.
bool SameFamily(const SkillAttribute& a, const SkillAttribute& b) {
    if (a.ID == b.ID) return true;
    return !IsNullGuid(a.FamilyGuid()) && a.FamilyGuid() == b.FamilyGuid();
}

void ShowToast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

// Without an app the packet is dropped. The request methods still return true then, so their
// result means that the checks passed, not that the server got the packet.
template <class Packet>
void Send(Packet& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

// The cast to int keeps the bits, and the handlers cast back to unsigned, so large ids survive the
// round trip.
void SendInt(unsigned short id, unsigned int value) {
    NetPacket_Int packet(id);
    packet.n1 = static_cast<int>(value);
    Send(packet);
}

void SendIntInt(unsigned short id, unsigned int a, unsigned int b) {
    NetPacket_IntInt packet(id);
    packet.n1 = static_cast<int>(a);
    packet.n2 = static_cast<int>(b);
    Send(packet);
}

// The first argument tells the two uses apart: LearnSkill passes 0 and UpLevelSkill passes 1.
void WriteLog(unsigned int b, unsigned int id) {
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(c_LogLearn, b, id);
}


// A slot counts as filled only while its unit still exists; a weak pointer whose unit is gone
// reads as empty.
bool Alive(const stl::weak_ptr<QMSkillUnit>& slot) {
    return static_cast<bool>(slot.lock());
}

// A new battle starts with no cooldown, no follow-up window and the
// once-per-battle mark cleared.
void ResetForBattle(const stl::shared_ptr<QMSkillUnit>& unit) {
    if (!unit) return;
    unit->Reset(true);
    unit->ClearCooldown();
}

// The BattleData positions a passive kind adds to (subtracting kinds are
// their twin + 100); 0 ends the list.
struct PassiveTarget {
    int kind;
    int positions[3];
};
// Kind 13 adds one pair to positions 12, 13 and 14, which kinds 10, 11 and 12 reach one at a time.
// Kinds 1 and 16 share position 4, so their pairs add up there.
const PassiveTarget c_PassiveTargets[] = {
    {1, {4, 0, 0}},  {16, {4, 0, 0}},   {2, {5, 0, 0}},   {3, {6, 0, 0}},  {4, {7, 0, 0}},
    {5, {1, 0, 0}},  {6, {2, 0, 0}},    {8, {8, 0, 0}},   {9, {11, 0, 0}}, {10, {12, 0, 0}},
    {11, {13, 0, 0}}, {12, {14, 0, 0}}, {13, {12, 13, 14}}, {14, {9, 0, 0}},
};
// Kinds whose pair is subtracted from the twin's positions.
const int c_SubtractingKinds[] = {101, 102, 103, 104, 105, 106, 108, 110, 111, 112, 113, 114};

const PassiveTarget* TargetOf(int kind) {
    for (const PassiveTarget& t : c_PassiveTargets)
        if (t.kind == kind) return &t;
    return nullptr;
}

// A kind must be listed to be subtracted; being 100 above a known kind is not enough. Kind 109 is
// not listed, so UpdateBD passes over it.
bool IsSubtracting(int kind) {
    for (int k : c_SubtractingKinds)
        if (k == kind) return true;
    return false;
}

// The sign is 1 to add and -1 to subtract, applied to both halves of the pair. With {4, 0, 0} the
// loop touches position 4 and stops at the first 0. A position for which BattleData gives no pair
// is skipped.
void AddPair(BattleData& data, const PassiveTarget& target, const TPoint<long>& pair, long sign) {
    for (int position : target.positions) {
        if (position == 0) break;
        if (TPoint<long>* dst = data.Pair(position)) {
            dst->x += sign * pair.x;
            dst->y += sign * pair.y;
        }
    }
}

}  // namespace qmskillsubject_detail

namespace qsd = qmskillsubject_detail;


QMSkillSubject::QMSkillSubject() : event(), learned(), xpSkill(), battleSkills() {}

QMSkillSubject::~QMSkillSubject() {}

bool QMSkillSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    return true;
}

stl::shared_ptr<QMBattleUnit> QMSkillSubject::OwnerUnit() const {
    if (!owner) return stl::shared_ptr<QMBattleUnit>();
    return stl::shared_ptr<QMBattleUnit>(owner->get_Master());
}

// Saving writes nothing and reports success. Loading has a fixed order: the learned skills, then
// the slots that look them up, then the values and lists derived from the slots.
bool QMSkillSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    if (!load) return true;
    const stl::shared_ptr<QMBattleUnit> hero = OwnerUnit();

    for (unsigned int id : kdx_singlebyte::AttribUInt32List(node, "Active")) {
        stl::shared_ptr<QMSkillUnit> unit = QMSkillUnit::make(id, hero);
        const int classify = qsd::ClassifyOf(qsd::RecordOf(unit));
        // The class test also drops units that could not be made, because their class comes out as
        // -1.
        if (classify == qsd::c_ClassifyActive || classify == qsd::c_ClassifyActiveToo) learned.push_back(unit);
    }
    for (unsigned int id : kdx_singlebyte::AttribUInt32List(node, "Passive")) {
        stl::shared_ptr<QMSkillUnit> unit = QMSkillUnit::make(id, hero);
        // No class is tested here, so a skill of any class can enter the learned list through this
        // attribute.
        if (unit) learned.push_back(unit);
    }

    static const char* const c_KeyNames[c_ShortcutKeys] = {"c0", "c1", "c2", "c3", "c4"};
    static const char* const c_PassiveNames[c_PassiveSlots] = {"p0", "p1", "p2", "p3", "p4"};
    static const char* const c_FamousNames[c_FamousSlots] = {"f0", "f1"};
    for (unsigned int k = 0; k < c_ShortcutKeys; ++k) {
        const unsigned int id = kdx_singlebyte::AttribUInt32(node, c_KeyNames[k]);
        // An id of 0 means an empty slot. An id that is not among the learned skills leaves the
        // slot empty too, since FindSkill searches only the units loaded above.
        shortcuts[k] = id ? FindSkill(id, false) : stl::shared_ptr<QMSkillUnit>();
    }
    bool passiveSet = false;
    for (unsigned int s = 0; s < c_PassiveSlots; ++s) {
        const unsigned int id = kdx_singlebyte::AttribUInt32(node, c_PassiveNames[s]);
        passives[s] = id ? FindSkill(id, false) : stl::shared_ptr<QMSkillUnit>();
        if (qsd::Alive(passives[s])) passiveSet = true;
    }
    for (unsigned int s = 0; s < c_FamousSlots; ++s) {
        const unsigned int id = kdx_singlebyte::AttribUInt32(node, c_FamousNames[s]);
        famous[s] = id ? FindSkill(id, false) : stl::shared_ptr<QMSkillUnit>();
    }
    if (const unsigned int xp = kdx_singlebyte::AttribUInt32(node, "XP")) xpSkill = FindSkill(xp, false);

    // battleData needs computing only if at least one passive slot found its unit.
    if (passiveSet) UpdateBD();
    // This comes last because the battle list is built from the shortcut and famous slots filled
    // above.
    InitBattleSkillVector();
    return true;
}

// ---- requests ----

bool QMSkillSubject::TestLearnSkill(const _GUID& skill) {
    // Only tests, and sends nothing. It covers the requirements and the first-level rule but not
    // the costs, which LearnSkill checks itself.
    const SkillAttribute* record = qsd::SkillTable().FindAttributeByGuid(skill);
    if (!record || !owner) return false;
    if (!TestRequirements(*record, "你的等级与该技能要求不符")) return false;
    if (record->Level == 1) return true;
    // A record above level 1 cannot be learned directly. The message tells a record that names no
    // first level from one that is simply a later level of its line.
    qsd::ShowToast(qsd::IsNullGuid(record->Lv1) ? "数据错误，进阶技能未设置初始技能数据" : "数据错误，不是初始技能");
    return false;
}

// Reads the owner without a check, so callers must rule out a null owner first. The tests stop at
// the first failure, so the player sees one message at a time.
bool QMSkillSubject::TestRequirements(const SkillAttribute& record, const char* levelToast) const {
    if (static_cast<uint32_t>(owner->get_Level()) < record.RequireLevel) {
        qsd::ShowToast(levelToast);
        return false;
    }
    // RequireProf is a bit mask. With a mask of 6, a hero whose profession bit is 4 passes (6 & 4
    // = 4); with a mask of 3 the same hero is refused (3 & 4 = 0).
    if ((static_cast<uint32_t>(record.RequireProf) & owner->get_ProfessionBit()) == 0) {
        qsd::ShowToast("你的职业与该技能要求不符");
        return false;
    }
    if (IsLearned(record.ID)) {
        qsd::ShowToast("已学过该技能了");
        return false;
    }
    return true;
}

// Needs a non-null owner, like TestRequirements. A cost of 0 skips its test, and the first
// shortage ends the check: copper, then gold, then items. CostVitality is tested against gold,
// whatever its name suggests.
bool QMSkillSubject::TestCosts(const SkillAttribute& record) const {
    AppDelegate* app = sharedAppDelegate();
    if (record.CostMoney != 0 &&
        !owner->TestChgCurrency(MoneyClassify_Copper, -static_cast<int>(record.CostMoney))) {
        if (app) app->notifyChargeCoin("%s", __language_translate_utf8("铜币不足"));
        return false;
    }
    if (record.CostVitality != 0 &&
        !owner->TestChgCurrency(MoneyClassify_Gold, -static_cast<int>(record.CostVitality))) {
        if (app) app->notifyChargeGold("%s", __language_translate_utf8("元宝不足"));
        return false;
    }
    if (record.ItemNum != 0 && owner->Wallet_NumOfItem(record.UpItem) < record.ItemNum) {
        qsd::ShowToast("你的物品不足");
        return false;
    }
    return true;
}

// Passing the checks only sends the request; the skill joins the learned list when the answer
// reaches SynchLearnNewSkill. Whether the record is a first level is tested in TestLearnSkill, not
// here.
bool QMSkillSubject::LearnSkill(const SkillAttribute* record, bool) {
    if (!record || !owner) {
        qsd::ShowToast("不存在的技能");
        return false;
    }
    if (!TestRequirements(*record, "你的等级与该技能要求不符")) return false;
    if (!TestCosts(*record)) return false;
    qsd::SendInt(qsd::c_PacketLearn, record->ID);
    qsd::WriteLog(0, record->ID);
    return true;
}

// The id is that of the level to reach, not of the level held now.
bool QMSkillSubject::UpLevelSkill(unsigned int id) {
    const SkillAttribute* target = qsd::SkillTable().FindAttribute(id);
    if (!target || !owner) {
        qsd::ShowToast("不存在的技能");
        return false;
    }
    if (!TestRequirements(*target, "你的等级未达到升级技能的要求")) return false;
    if (target->Level == 1) {
        qsd::ShowToast("还未学习过该技能");
        return false;
    }
    // Tested before the search because FindSameTypeSkill returns nothing for a null GUID, and the
    // player would then read "not learned" instead of the data error.
    if (qsd::IsNullGuid(target->Lv1)) {
        qsd::ShowToast("数据错误，进阶技能未设置初始技能数据");
        return false;
    }
    // The first level's GUID is shared by the whole line, so this finds the held unit whatever its
    // present level.
    const SkillAttribute* current = qsd::RecordOf(FindSameTypeSkill(target->Lv1));
    if (!current) {
        qsd::ShowToast("还未学习过该技能");
        return false;
    }
    // Levels must be taken one by one: with level 2 held, a target of level 3 passes (2 + 1 = 3)
    // and level 4 is refused.
    if (current->Level + 1 != target->Level) {
        qsd::ShowToast("请先学习低等级技能");
        return false;
    }
    if (!TestCosts(*target)) return false;
    qsd::SendInt(qsd::c_PacketUpLevel, id);
    qsd::WriteLog(1, id);
    return true;
}

// Key 0 belongs to the normal attack and cannot be changed, so usable keys run from 1 to
// c_ShortcutKeys - 1. Passing c_NoSkill asks for the key to be cleared. The shortcuts themselves
// change only in SynchShortcutKey.
bool QMSkillSubject::SetShortcutKey(unsigned int skillId, unsigned int key) {
    if (key >= c_ShortcutKeys) {
        qsd::ShowToast("MAX_CONFIG_SKILLS");
        return false;
    }
    if (key == 0) {
        qsd::ShowToast("普通攻击技能快捷键不能配置");
        return false;
    }
    if (skillId != c_NoSkill) {
        const stl::shared_ptr<QMSkillUnit> unit = FindSkill(skillId, false);
        if (!unit) {
            qsd::ShowToast("还未习得该技能");
            return false;
        }
        // The normal attack may not be put on a second key either; InitBattleSkillVector would
        // then list the same unit twice.
        if (unit == shortcuts[0].lock()) {
            qsd::ShowToast("普通攻击的快捷键不能变更");
            return false;
        }
    }
    qsd::SendIntInt(qsd::c_PacketShortcutKey, skillId, key);
    return true;
}

bool QMSkillSubject::SetPassiveSkill(unsigned int skillId, unsigned int slot, bool) {
    if (slot >= c_PassiveSlots) return false;
    if (skillId == c_NoSkill) {
        // Clearing a slot that is already empty returns false and sends nothing.
        if (!qsd::Alive(passives[slot])) return false;
        qsd::SendIntInt(qsd::c_PacketSetPassive, c_NoSkill, slot);
        return true;
    }
    const stl::shared_ptr<QMSkillUnit> unit = FindSkill(skillId, false);
    if (!unit) {
        qsd::ShowToast("还未习得该技能");
        return false;
    }
    if (qsd::ClassifyOf(qsd::RecordOf(unit)) != qsd::c_ClassifyPassive) {
        qsd::ShowToast("不是被动技能");
        return false;
    }
    qsd::SendIntInt(qsd::c_PacketSetPassive, skillId, slot);
    return true;
}

// An unlearned skill is refused without a toast.
bool QMSkillSubject::SetXPSkill(unsigned int skillId, bool) {
    if (!IsLearned(skillId)) return false;
    qsd::SendInt(qsd::c_PacketSetXP, skillId);
    return true;
}

// Follows SetPassiveSkill: c_NoSkill clears a filled slot, and a skill must be learned and of the
// matching class. Here an unlearned skill is refused without a message.
bool QMSkillSubject::SetFamousSkill(unsigned int skillId, unsigned int slot, bool) {
    if (slot >= c_FamousSlots) return false;
    if (skillId == c_NoSkill) {
        if (!qsd::Alive(famous[slot])) return false;
        qsd::SendIntInt(qsd::c_PacketSetFamous, c_NoSkill, slot);
        return true;
    }
    const stl::shared_ptr<QMSkillUnit> unit = FindSkill(skillId, false);
    if (!unit) return false;
    if (qsd::ClassifyOf(qsd::RecordOf(unit)) != qsd::c_ClassifyFamous) {
        qsd::ShowToast("不是援助技能");
        return false;
    }
    qsd::SendIntInt(qsd::c_PacketSetFamous, skillId, slot);
    return true;
}

// ---- answers ----

void QMSkillSubject::SynchLearnNewSkill(unsigned int id) {
    const SkillAttribute* record = qsd::SkillTable().FindAttribute(id);
    if (!record) return;
    const SkillClassify classify = record->Classify;
    const int level = static_cast<int>(record->Level);

    // One answer serves both learning and raising. If a unit of the same family is already held,
    // the skill was raised; otherwise it is new.
    stl::shared_ptr<QMSkillUnit> same;
    for (const stl::shared_ptr<QMSkillUnit>& unit : learned) {
        const SkillAttribute* r = qsd::RecordOf(unit);
        if (r && qsd::SameFamily(*r, *record)) {
            same = unit;
            break;
        }
    }
    if (same) {
        // The unit is changed in place rather than replaced, so the weak pointers in the slots and
        // the battle list stay valid. When level 2 arrives for a held level 1, the learned list
        // keeps its length.
        if (!same->ReInitByAtt(record)) return;
        if (qsd::ClassifyOf(record) == qsd::c_ClassifyPassive) {
            // battleData still holds the old level's value, so it is rebuilt if the raised skill
            // sits in a passive slot. One rebuild covers all slots, hence the break.
            for (const stl::weak_ptr<QMSkillUnit>& slot : passives)
                if (slot.lock() == same) {
                    UpdateBD();
                    break;
                }
        }
        event(SEC_LevelChanged, classify, id, level);
        return;
    }
    // A new skill goes only into the learned list; putting it into a slot takes a separate request
    // and answer.
    stl::shared_ptr<QMSkillUnit> unit = QMSkillUnit::make(record, OwnerUnit());
    if (!unit) return;
    learned.push_back(unit);
    event(SEC_Learned, classify, id, level);
}

void QMSkillSubject::SynchShortcutKey(unsigned int id, unsigned int key) {
    if (key < 1 || key >= c_ShortcutKeys) {
        qsd::ShowToast("找不到技能 nConfigIndex ");
        return;
    }
    if (id == c_NoSkill) {
        shortcuts[key].reset();
    } else {
        const stl::shared_ptr<QMSkillUnit> unit = FindSkill(id, false);
        if (!unit) {
            qsd::ShowToast("找不到技能 pSkillUnit ");
            return;
        }
        // A skill sits on one key at most. Moving it from key 2 to key 4 empties key 2 first; the
        // assignment has to follow this loop, which would otherwise clear the new key as well.
        for (unsigned int k = 1; k < c_ShortcutKeys; ++k)
            if (shortcuts[k].lock() == unit) shortcuts[k].reset();
        shortcuts[key] = unit;
    }
    event(SEC_ShortcutKey, static_cast<SkillClassify>(qsd::c_ClassifyActive), id, static_cast<int>(key));
}

void QMSkillSubject::OnSetPassiveSkill(unsigned int id, unsigned int slot) {
    if (slot >= c_PassiveSlots) return;
    // The slot ends up empty for c_NoSkill and also for an id that is not learned. The event is
    // raised in both cases with the id as received.
    passives[slot].reset();
    if (id != c_NoSkill) passives[slot] = FindSkill(id, false);
    // Runs after the slot has changed, because it sums the passives as they stand now.
    UpdateBD();
    event(SEC_PassiveSlot, static_cast<SkillClassify>(qsd::c_ClassifyPassive), id, static_cast<int>(slot));
}

// An id that is not learned leaves the XP skill empty, and the event is still raised.
void QMSkillSubject::OnSetXPSkill(unsigned int id) {
    xpSkill = FindSkill(id, false);
    event(SEC_XPSkill, static_cast<SkillClassify>(qsd::c_ClassifyXP), id, 0);
}

void QMSkillSubject::OnSetFamousSkill(unsigned int id, unsigned int slot) {
    if (slot >= c_FamousSlots) return;
    famous[slot].reset();
    if (id != c_NoSkill) famous[slot] = FindSkill(id, false);
    // Famous skills are part of the battle list, so it is rebuilt. This also resets the cooldown
    // of every skill put into the list, not just the new one.
    InitBattleSkillVector();
    event(SEC_FamousSlot, static_cast<SkillClassify>(qsd::c_ClassifyFamous), id, static_cast<int>(slot));
}

// ---- queries ----

template <class Match>
stl::shared_ptr<QMSkillUnit> QMSkillSubject::FindSkillWhere(Match match, bool inBattle) const {
    // Both searches return the first match in list order. Battle entries whose unit is gone, and
    // units without a record, are passed over, so the match function always gets a valid record.
    if (inBattle) {
        for (const stl::weak_ptr<QMSkillUnit>& weak : battleSkills) {
            stl::shared_ptr<QMSkillUnit> unit = weak.lock();
            const SkillAttribute* r = qsd::RecordOf(unit);
            if (r && match(*r)) return unit;
        }
        return stl::shared_ptr<QMSkillUnit>();
    }
    for (const stl::shared_ptr<QMSkillUnit>& unit : learned) {
        const SkillAttribute* r = qsd::RecordOf(unit);
        if (r && match(*r)) return unit;
    }
    return stl::shared_ptr<QMSkillUnit>();
}

stl::shared_ptr<QMSkillUnit> QMSkillSubject::FindSkill(unsigned int id, bool inBattle) const {
    return FindSkillWhere([id](const SkillAttribute& r) { return r.ID == id; }, inBattle);
}

stl::shared_ptr<QMSkillUnit> QMSkillSubject::FindSkill(const _GUID& guid, bool inBattle) const {
    return FindSkillWhere([&guid](const SkillAttribute& r) { return r.Guid == guid; }, inBattle);
}

stl::shared_ptr<QMSkillUnit> QMSkillSubject::FindSameTypeSkill(const _GUID& lineFirst) const {
    // Without this guard a null GUID could match the first record that names no first level, an
    // unrelated skill.
    if (qsd::IsNullGuid(lineFirst)) return stl::shared_ptr<QMSkillUnit>();
    return FindSkillWhere([&lineFirst](const SkillAttribute& r) { return r.FamilyGuid() == lineFirst; }, false);
}

// A key out of range and an empty key both give an empty pointer, so callers need only one check.
stl::shared_ptr<QMSkillUnit> QMSkillSubject::GetConfigSkill(unsigned int key) const {
    return key < c_ShortcutKeys ? shortcuts[key].lock() : stl::shared_ptr<QMSkillUnit>();
}

stl::shared_ptr<QMSkillUnit> QMSkillSubject::GetXPSkill() const {
    return xpSkill.lock();
}

stl::shared_ptr<QMSkillUnit> QMSkillSubject::GetFamousSkill(unsigned int slot) const {
    return slot < c_FamousSlots ? famous[slot].lock() : stl::shared_ptr<QMSkillUnit>();
}

stl::shared_ptr<QMSkillUnit> QMSkillSubject::GetPassiveSkill(unsigned int slot) const {
    return slot < c_PassiveSlots ? passives[slot].lock() : stl::shared_ptr<QMSkillUnit>();
}

bool QMSkillSubject::HasLearnedFamousSkill() const {
    for (const stl::shared_ptr<QMSkillUnit>& unit : learned)
        if (qsd::ClassifyOf(qsd::RecordOf(unit)) == qsd::c_ClassifyFamous) return true;
    return false;
}

// ---- red dots ----

bool QMSkillSubject::HasUpItem(const SkillAttribute& record) const {
    // The owner must not be null here; AnyRaisable has checked it. A record that names no item
    // needs none.
    if (qsd::IsNullGuid(record.UpItem)) return true;
    // Larger amounts are counted over the wallets, while for 0 or 1 it is enough that some wallet
    // has a slot with the item, and the search stops at the first.
    if (record.ItemNum > 1) return owner->Wallet_NumOfItem(record.UpItem) >= record.ItemNum;
    for (unsigned int k = 0; k < Wallet_Count; ++k) {
        const stl::shared_ptr<QMWallet> wallet = owner->GetWallet(k);
        if (wallet && wallet->FindFirstSlot(record.UpItem) >= 0) return true;
    }
    return false;
}

// Makes the same currency tests as TestCosts but shows no message, since it only decides whether a
// red dot appears.
bool QMSkillSubject::CanAfford(const SkillAttribute& record) const {
    if (record.CostMoney != 0 &&
        !owner->TestChgCurrency(MoneyClassify_Copper, -static_cast<int>(record.CostMoney)))
        return false;
    if (record.CostVitality != 0 &&
        !owner->TestChgCurrency(MoneyClassify_Gold, -static_cast<int>(record.CostVitality)))
        return false;
    return true;
}

// Looks through the skill lines the hero can learn for one worth a red dot, and stops at the
// first. A learned line counts only if its unit sits in one of the given slots; an unlearned line
// counts only when withUnlearned is set.
bool QMSkillSubject::AnyRaisable(int learnKind, const stl::weak_ptr<QMSkillUnit>* slots, unsigned int count,
                                 bool withUnlearned) const {
    if (!owner || !owner->heroAttribute) return false;
    const std::vector<_GUID>& lines = owner->heroAttribute->GetLearnSkills(learnKind);
    if (lines.empty()) return false;
    const uint32_t level = static_cast<uint32_t>(owner->get_Level());
    for (const _GUID& line : lines) {
        const stl::shared_ptr<QMSkillUnit> unit = FindSameTypeSkill(line);
        if (!unit) {
            if (!withUnlearned) continue;
            const SkillAttribute* first = qsd::SkillTable().FindAttributeByGuid(line);
            // For an unlearned line the hero's level and the item decide, and money is not looked
            // at. A hero of level 20 with the item gets the dot for a first level that requires
            // 15.
            if (first && first->RequireLevel <= level && HasUpItem(*first)) return true;
            continue;
        }
        bool isSet = false;
        for (unsigned int s = 0; s < count; ++s)
            if (slots[s].lock() == unit) isSet = true;
        if (!isSet) continue;
        // The unit's record cannot be null here, as FindSameTypeSkill matched the unit through it.
        // If no next record is found, the skill cannot be raised and gives no dot.
        const SkillAttribute* next = qsd::SkillTable().FindAttributeByGuid(unit->GetSkillAttribute()->NextSkill);
        if (next && next->RequireLevel <= level && CanAfford(*next) && HasUpItem(*next)) return true;
    }
    return false;
}

bool QMSkillSubject::IsShowActiveNotify() const {
    return AnyRaisable(c_LearnSkillKindActive, shortcuts, c_ShortcutKeys, false);
}

// Unlike the active skills, a passive line not yet learned can also light the dot.
bool QMSkillSubject::IsShowPassiveNotify() const {
    return AnyRaisable(c_LearnSkillKindPassive, passives, c_PassiveSlots, true);
}

bool QMSkillSubject::IsShowNotify() const {
    return IsShowActiveNotify() || IsShowPassiveNotify();
}

// ---- battle ----

void QMSkillSubject::InitBattleSkillVector() {
    // The list is built in a fixed order: the normal attack with its follow-ups, then each key's
    // skill with its attached one, then the famous skills. FindSkill with inBattle set returns the
    // first match in this order.
    battleSkills.clear();
    if (stl::shared_ptr<QMSkillUnit> normal = shortcuts[0].lock()) {
        battleSkills.push_back(normal);
        stl::shared_ptr<QMSkillUnit> link = normal;
        // The count starts at 1 because the normal attack is itself the first link. The limit also
        // ends a chain whose records lead back to an earlier skill.
        for (unsigned int n = 1; n < c_NormalChainLength; ++n) {
            const SkillAttribute* follow = link->GetContinuousSkill();
            if (!follow) break;
            link = FindSkill(follow->ID, false);
            // Every link must be learned; the first one that is not cuts the chain, even if later
            // ones are known.
            if (!link) break;
            battleSkills.push_back(link);
        }
    }
    for (unsigned int k = 1; k < c_ShortcutKeys; ++k) {
        const stl::shared_ptr<QMSkillUnit> unit = shortcuts[k].lock();
        if (!unit) continue;
        battleSkills.push_back(unit);
        // An attached id of 0 means none. An attached skill joins the list only if it is learned.
        const unsigned int attached = unit->GetAttachSkillId();
        if (attached == 0) continue;
        if (stl::shared_ptr<QMSkillUnit> extra = FindSkill(attached, false)) battleSkills.push_back(extra);
    }
    for (const stl::weak_ptr<QMSkillUnit>& slot : famous)
        if (stl::shared_ptr<QMSkillUnit> unit = slot.lock()) battleSkills.push_back(unit);
    for (const stl::weak_ptr<QMSkillUnit>& weak : battleSkills) qsd::ResetForBattle(weak.lock());
}

// Covers every learned skill, not only those in the battle list. The argument is passed on to each
// unit's Reset, but the cooldown is cleared either way.
void QMSkillSubject::ResetBattleSkills(bool full) {
    for (const stl::shared_ptr<QMSkillUnit>& unit : learned) {
        if (!unit) continue;
        unit->Reset(full);
        unit->ClearCooldown();
    }
}

stl::shared_ptr<QMSkillUnit> QMSkillSubject::LearnItemSkill(const SkillAttribute* record) {
    // A null record is refused here too, as its class is -1.
    if (qsd::ClassifyOf(record) != qsd::c_ClassifyItem) return stl::shared_ptr<QMSkillUnit>();
    for (const stl::weak_ptr<QMSkillUnit>& weak : battleSkills) {
        stl::shared_ptr<QMSkillUnit> unit = weak.lock();
        // Records are compared by address, so using the same item skill again while it is listed
        // returns the existing unit with its state kept.
        if (unit && unit->GetSkillAttribute() == record) return unit;
    }
    stl::shared_ptr<QMSkillUnit> unit = QMSkillUnit::make(record, OwnerUnit());
    if (!unit) return unit;
    battleSkills.push_back(unit);
    // The battle list holds only weak pointers, so this entry keeps the unit alive after the
    // caller lets go of it.
    learned.push_back(unit);
    return unit;
}

// Changes nothing in the subject; it only passes the two values to the listeners, in the places
// where other events carry the skill id and the level or slot.
void QMSkillSubject::AfterAttack(unsigned int a, unsigned int b) {
    event(SEC_AfterAttack, static_cast<SkillClassify>(qsd::c_ClassifyActive), a, static_cast<int>(b));
}

void QMSkillSubject::UpdateBD() {
    // The sums start from zero each time, so repeated calls do not pile up and a removed passive
    // leaves no trace.
    battleData.Zero();
    for (const stl::weak_ptr<QMSkillUnit>& slot : passives) {
        const SkillAttribute* record = qsd::RecordOf(slot.lock());
        if (!record) continue;
        const int kind = static_cast<int>(record->Passive);
        if (const qsd::PassiveTarget* target = qsd::TargetOf(kind)) {
            qsd::AddPair(battleData, *target, record->PassiveValue, 1);
        } else if (qsd::IsSubtracting(kind)) {
            // Kind 102 with the pair (3, 5) has no target of its own, so it uses kind 2 and takes
            // 3 from x and 5 from y at position 5. Kind 113 likewise lowers positions 12, 13 and
            // 14 through kind 13.
            if (const qsd::PassiveTarget* twin = qsd::TargetOf(kind - 100)) qsd::AddPair(battleData, *twin, record->PassiveValue, -1);
        }
    }
    // Called once battleData is complete, and also when no passive is left, since removing the
    // last one changes the values too.
    StrikeDirty(this);
}

// ---- handlers ----

namespace qmskillsubject_detail {

// The lead hero's cached skill subject.
stl::shared_ptr<QMSkillSubject> LeadHeroSkills() {
    // The result is a shared pointer, so the subject stays alive while a handler works on it. It
    // is empty without an app or a lead hero, and the handlers then drop the packet.
    AppDelegate* app = sharedAppDelegate();
    if (!app) return stl::shared_ptr<QMSkillSubject>();
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    return hero ? hero->skillSubject : stl::shared_ptr<QMSkillSubject>();
}

}  // namespace qmskillsubject_detail

void ProcessPacket_SkillShortcutKey(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    if (stl::shared_ptr<QMSkillSubject> s = qsd::LeadHeroSkills())
        s->SynchShortcutKey(static_cast<unsigned int>(packet.n1), static_cast<unsigned int>(packet.n2));
}

void ProcessPacket_SkillLearn(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (stl::shared_ptr<QMSkillSubject> s = qsd::LeadHeroSkills()) s->SynchLearnNewSkill(static_cast<unsigned int>(packet.n1));
}

void ProcessPacket_SkillSetPassive(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    if (stl::shared_ptr<QMSkillSubject> s = qsd::LeadHeroSkills())
        s->OnSetPassiveSkill(static_cast<unsigned int>(packet.n1), static_cast<unsigned int>(packet.n2));
}

void ProcessPacket_SkillSetXP(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (stl::shared_ptr<QMSkillSubject> s = qsd::LeadHeroSkills()) s->OnSetXPSkill(static_cast<unsigned int>(packet.n1));
}

void ProcessPacket_SkillSetFamous(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    if (stl::shared_ptr<QMSkillSubject> s = qsd::LeadHeroSkills())
        s->OnSetFamousSkill(static_cast<unsigned int>(packet.n1), static_cast<unsigned int>(packet.n2));
}

// Has to run before the answers can reach the subject. Each number is tied to the packet type its
// handler reads. None is set here for 300: a raised level is handled by the learn answer, through
// the same-family branch of SynchLearnNewSkill.
void RegisterSkillPacketHandlers() {
    NetDispatch::SetGamePacketHandler(qsd::c_PacketShortcutKey,
                                      &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_SkillShortcutKey>);
    NetDispatch::SetGamePacketHandler(qsd::c_PacketLearn, &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_SkillLearn>);
    NetDispatch::SetGamePacketHandler(qsd::c_PacketSetPassive,
                                      &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_SkillSetPassive>);
    NetDispatch::SetGamePacketHandler(qsd::c_PacketSetXP, &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_SkillSetXP>);
    NetDispatch::SetGamePacketHandler(qsd::c_PacketSetFamous,
                                      &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_SkillSetFamous>);
}

}  // namespace Tessarine
