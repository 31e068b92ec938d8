/*
 * Implements what items do when they are used: the checks on the client, the local part of the
 * effect and the text shown for it. RegisterEffectors enters the kinds into a factory by class id;
 * data names a kind by that id, and SerializeXml then fills the new object. TestDoEffector answers
 * 0 for refused, 1 for usable and -1 for usable and marked for automatic use, and DoEffector
 * carries out the client's share, which for several kinds is nothing at all. GetDescription builds
 * its text on the first call and keeps it in desc, so a text already there wins.
 */
#include "unit/ItemEffectors.h"

#include <climits>
#include <cstdint>

#include "app/AmountText.h"
#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "battle/BuffAttribute.h"
#include "battle/QMSkillUnit.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "subject/QMSkillSubject.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/KDXFactory.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace itemeffectors_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

typedef KDXFactoryT<unsigned long long, ItemEffector> ItemEffectorFactory;

const unsigned short c_ComposeFragmentPacket = 383;
const char* const c_OpenBoxSoundKey = "Sound/OpenBox";

// One call serves both directions: a nonzero load reads the attribute into value, zero writes it
// out. The converter for the value's type is picked here, so that the SerializeXml methods need
// not name it.
template <class T>
void Key(signed char load, XmlNode& node, const char* name, T& value) {
    SerializeXmlAttCvtEx(load, node, name, value, PropertyConvert<T, XString>());
}

// The concrete type is known here, so the copy is made as that kind and keeps its own fields; only
// the returned reference is of the base type.
template <class Kind>
REF<ItemEffector> CloneKind(const Kind& self) {
    REF<Kind> copy;
    copy.CreateInstance(self);
    return REF<ItemEffector>(copy.get());
}

// The class id is the key under which data finds the kind, so it must differ between kinds.
template <class Kind>
void RegisterKind(ItemEffectorFactory* registry, const char* name) {
    registry->Register(Kind::CLASS_ID, &KDXFactoryCreatorImplT<Kind, ItemEffector>::sm_Factory, name);
}

void ShowToast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

bool IsNullGuid(const _GUID& guid) {
    const _GUID none = {};
    return guid == none;
}

_AttributeList<ItemAttribute>& ItemTable() {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
}

// Pins a value outside the int range to the nearer end instead of letting the cast wrap:
// 3000000000 becomes 2147483647.
int ClampToInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The first backpack slot holding goods of this item; -1 when none.
int FirstBackpackSlot(const QMEquipableUnit& unit, const stl::shared_ptr<QMGoods>& goods) {
    stl::shared_ptr<QMWallet> backpack = unit.GetWallet(Wallet_1);
    // A missing wallet or item gives the same -1 as an item not found, so callers have one value
    // to test.
    if (!backpack || !goods || !goods->item) return -1;
    return backpack->FindFirstSlot(goods->item);
}

// "使用技能<%s>%d级" and the like for the skill record of guid.
XString SkillDescription(const _GUID& guid, const char* found, const char* missing) {
    const SkillAttribute* skill =
        AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml").FindAttributeByGuid(guid);
    // The text for a missing skill is used as it stands, without placeholders.
    if (!skill) return XString(__language_translate_utf8(missing));
    const char* name = skill->Name.IsEmpty() ? __language_translate_utf8("未知技能") : skill->Name.c_str();
    XString text;
    // The arguments are the name and then the level, so a translated format has to keep %s before
    // %d.
    text.Format(__language_translate_format_utf8(found), name, static_cast<int>(skill->Level));
    return text;
}

// A unit's own level; 0 without a record.
long long UnitLevel(const QMEquipableUnit& unit) {
    return unit.attribute ? static_cast<long long>(unit.attribute->Level) : 0;
}

}  // namespace itemeffectors_detail

using itemeffectors_detail::CloneKind;
using itemeffectors_detail::Key;
using itemeffectors_detail::ShowToast;

// Maps a value kind to its untranslated name. The kinds lie in separate ranges, 0 to 7, 20 to 28
// and 34 to 37; one outside them, such as 12, gets an empty name, which callers must expect.
const char* ItemAddValueName(long long kind) {
    static const char* const c_vMoneyClassify[8] = {"铜币", "元宝", "鬼灵晶", "铜币", "铜币", "铜币", "铜币", "铜币"};
    static const char* const c_vSingleValueClassify[9] = {"体力", "英雄榜", "VIP",    "经验",  "声望",
                                                          "鬼品", "未知2",  "技能点", "天灯"};
    if (kind == ItemAddValue_Exp) return "经验";
    if (kind >= 0 && kind <= 7) return c_vMoneyClassify[kind];
    // The table starts at kind 20: kind 22 reads entry 2, "VIP", and kind 28 the last entry, 8.
    if (kind >= 20 && kind <= 28) return c_vSingleValueClassify[kind - 20];
    switch (kind) {
        case 34: return "元气";
        case 35: return "培养丹";
        case 36: return "潜能";
        case 37: return "XP点";
        default: return "";
    }
}

// Builds the text from the parts that are not zero. 90 gives "1分30秒"; 3725 gives "1小时2分", its 5
// seconds dropped; 0 gives an empty text.
kdx_singlebyte::XString ItemDurationText(uint32_t secs) {
    kdx_singlebyte::XString text;
    kdx_singlebyte::XString part;
    if (secs >= 3600) {
        part.Format(__language_translate_format_utf8("%d小时"), static_cast<int>(secs / 3600));
        text += part;
    }
    const uint32_t rest = secs % 3600;
    if (rest >= 60) {
        part.Format(__language_translate_format_utf8("%d分"), static_cast<int>(rest / 60));
        text += part;
    }
    // Seconds are shown only below one hour; from 3600 on the text stops at minutes.
    if (secs % 60 != 0 && secs < 3600) {
        part.Format(__language_translate_format_utf8("%d秒"), static_cast<int>(secs % 60));
        text += part;
    }
    return text;
}

// Stamina may go up to 10000 above the maximum. With a maximum of 100 and 9000 held, adding 1100
// makes 10100 and is still allowed, while 1101 exceeds.
bool ItemStaminaExceeds(long long amount, uint32_t stamina, uint32_t maxStamina) {
    // Unsigned as the server compares, but in 64 bits so that neither sum wraps.
    const uint64_t after = static_cast<uint64_t>(static_cast<uint32_t>(amount)) + stamina;
    return after > static_cast<uint64_t>(maxStamina) + 10000u;
}

// ---- registry ----

void ItemEffector::RegisterEffectors() {
    using namespace itemeffectors_detail;
    // A new kind needs its line here, since ReadPart has nothing but an id from the data to create
    // a part from.
    ItemEffectorFactory* registry = ItemEffectorFactory::GetInstance();
    RegisterKind<Item_Combo_Effector>(registry, "组合效果");
    RegisterKind<Item_AddValue_Effector>(registry, "增加属性");
    RegisterKind<Item_Drop_Effector>(registry, "随机物品");
    RegisterKind<Item_Pet_Effector>(registry, "宠物蛋");
    RegisterKind<Item_UseSkill_Effector>(registry, "使用技能");
    RegisterKind<Item_LearnSkill_Effector>(registry, "学习技能");
    RegisterKind<Item_GetFashion_Effector>(registry, "得到时装");
    RegisterKind<Item_AddState_Effector>(registry, "加BUFF");
    RegisterKind<Item_InternalDan_Effector>(registry, "宠物内丹");
    RegisterKind<Item_Fragment_Effector>(registry, "物品碎片合成");
    RegisterKind<Item_Famous_Effector>(registry, "物品获得名人");
    RegisterKind<Item_ChangeNameCard_Effector>(registry, "物品改名卡");
}

// ---- Item_Combo_Effector ----

namespace itemeffectors_detail {

// An empty part stays empty; otherwise the part is copied through its own Clone, as its kind is
// not known here.
REF<ItemEffector> ClonePart(const REF<ItemEffector>& part) {
    return part ? part->Clone() : REF<ItemEffector>();
}

void ReadPart(XmlNode& node, const char* name, REF<ItemEffector>& part, unsigned long long& partId) {
    XmlNode* child = node.FindFirstNode(name);
    // Without the child node the part and its id stay as they were, so a combo may have one part
    // or none.
    if (!child) return;
    unsigned long long id = 0;
    Key(1, *child, "ID", id);
    part = ItemEffector::CreateEffector(id);
    // An id that no kind answers to leaves the part empty, and its attributes are not read.
    if (!part) return;
    part->SerializeXml(*child, 1);
    // The id is noted only once the part exists and has been filled.
    partId = id;
}

}  // namespace itemeffectors_detail

// Copies the parts themselves and not just the references. Parts change after loading, for
// instance when GetDescription fills their desc, and a shared part would carry that over into the
// other combo.
Item_Combo_Effector::Item_Combo_Effector(const Item_Combo_Effector& other)
    : ItemEffector(other),
      Part0(itemeffectors_detail::ClonePart(other.Part0)),
      Part1(itemeffectors_detail::ClonePart(other.Part1)),
      Part0ClassID(other.Part0ClassID),
      Part1ClassID(other.Part1ClassID) {}

Item_Combo_Effector& Item_Combo_Effector::operator=(const Item_Combo_Effector& other) {
    // Assigning a combo to itself would only replace its parts with fresh clones.
    if (this == &other) return *this;
    ItemEffector::operator=(other);
    Part0 = itemeffectors_detail::ClonePart(other.Part0);
    Part1 = itemeffectors_detail::ClonePart(other.Part1);
    Part0ClassID = other.Part0ClassID;
    Part1ClassID = other.Part1ClassID;
    return *this;
}

REF<ItemEffector> Item_Combo_Effector::Clone() const {
    return CloneKind(*this);
}

signed char Item_Combo_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    Key(load, node, "desc", desc);
    if (load) {
        itemeffectors_detail::ReadPart(node, "Effector0", Part0, Part0ClassID);
        itemeffectors_detail::ReadPart(node, "Effector1", Part1, Part1ClassID);
    }
    return 1;
}

// Joins the answers of the parts: one refusal refuses the whole, and automatic use needs it from
// each part present. Answers of -1 and 1 give 1, two of -1 give -1, and a combo without parts
// gives -1.
int Item_Combo_Effector::TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const {
    if (!unit || !goods) return 0;
    bool allAuto = true;
    for (const REF<ItemEffector>* part : {&Part0, &Part1}) {
        if (!*part) continue;
        const int answer = (*part)->TestDoEffector(unit, goods);
        // Leaving at once keeps the second part's test, and a notice it might show, from running
        // after the first part has refused.
        if (answer == 0) return 0;
        if (answer != -1) allAuto = false;
    }
    return allAuto ? -1 : 1;
}

// Runs Part0 before Part1; the result is true whatever the parts answer.
bool Item_Combo_Effector::DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) {
    if (Part0) Part0->DoEffector(unit, goods);
    if (Part1) Part1->DoEffector(unit, goods);
    return true;
}

kdx_singlebyte::XString Item_Combo_Effector::GetDescription() {
    if (!desc.IsEmpty()) return desc;
    // Both parts are asked before the choice, and each may keep its own text from then on. The
    // joined text is kept here too, so later changes to a part no longer show in it.
    const kdx_singlebyte::XString d0 = Part0 ? Part0->GetDescription() : kdx_singlebyte::XString();
    const kdx_singlebyte::XString d1 = Part1 ? Part1->GetDescription() : kdx_singlebyte::XString();
    if (!d0.IsEmpty() && !d1.IsEmpty()) {
        desc.Format(__language_translate_format_utf8("%s，%s"), d0.c_str(), d1.c_str());
    } else if (!d0.IsEmpty()) {
        desc = d0;
    } else if (!d1.IsEmpty()) {
        desc = d1;
    } else {
        desc = __language_translate_utf8("无作用文字");
    }
    return desc;
}

// ---- Item_AddValue_Effector ----

REF<ItemEffector> Item_AddValue_Effector::Clone() const {
    return CloneKind(*this);
}

signed char Item_AddValue_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    Key(load, node, "desc", desc);
    SerializeXmlEnumAtt(load, node, "Classify", Classify);
    Key(load, node, "Value", Value);
    Key(load, node, "ValueM", ValueM);
    Key(load, node, "AutoUse", AutoUse);
    return 1;
}

int Item_AddValue_Effector::TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const {
    if (!unit || !goods) return 0;
    // The checks concern the unit's master hero, whose subjects and values are the ones used
    // below.
    stl::shared_ptr<QMHeroUnit> hero = unit->get_Master();
    if (!hero) return 0;
    // Value items wait for the hero's home subject.
    if (!hero->homeSubject) return 0;
    // Stamina is the one kind with a ceiling to test here; the other kinds pass on to the
    // automatic-use flag.
    if (Classify == ItemAddValue_Stamina &&
        ItemStaminaExceeds(Value.x, hero->get_SingleValue(SVC_Stamina), hero->get_MaxStamina())) {
        ShowToast("体力将超过最大值");
        return 0;
    }
    return AutoUse ? -1 : 1;
}

// Nothing changes on the client at this point; currencies and single values are written when the
// server's packets 113 and 114 arrive.
bool Item_AddValue_Effector::DoEffector(QMEquipableUnit*, stl::shared_ptr<QMGoods>) {
    return true;
}

kdx_singlebyte::XString Item_AddValue_Effector::GetDescription() {
    using itemeffectors_detail::ClampToInt;
    if (!desc.IsEmpty()) return desc;
    const char* name = ItemAddValueName(static_cast<long long>(Classify));
    // An unknown kind has an empty name, which is not sent through the translation.
    if (name[0]) name = __language_translate_utf8(name);
    // Clamped first, as the amounts are 64-bit while the converter is given an int.
    const kdx_singlebyte::XString amount = MoneyConvert(ClampToInt(Value.x));
    // The range form is used only for a real range: Value 100 with ValueM 200 shows both ends,
    // while ValueM 0 or 100 shows the single amount.
    if (ValueM.x > Value.x) {
        const kdx_singlebyte::XString upper = MoneyConvert(ClampToInt(ValueM.x));
        desc.Format(__language_translate_format_utf8("获得%s~%s%s"), amount.c_str(), upper.c_str(), name);
    } else {
        desc.Format(__language_translate_format_utf8("获得%s%s"), amount.c_str(), name);
    }
    return desc;
}

// ---- Item_Drop_Effector ----

REF<ItemEffector> Item_Drop_Effector::Clone() const {
    return CloneKind(*this);
}

signed char Item_Drop_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    Key(load, node, "desc", desc);
    Key(load, node, "FreeSlot", FreeSlot);
    Key(load, node, "AutoUse", AutoUse);
    // The drop data sits in the same node as the attributes above, and the base class reads its
    // own share of it.
    GoodsDropInstance::SerializeXml(node, load);
    return 1;
}

int Item_Drop_Effector::TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const {
    if (!unit || !goods || !goods->item) return 0;
    stl::shared_ptr<QMHeroUnit> hero = unit->get_Master();
    if (!hero) return 0;
    // As an unsigned number a negative wallet kind becomes very large, so the one comparison below
    // refuses both ends of the range.
    const unsigned kind = static_cast<unsigned>(goods->item->Wallet);
    if (kind > static_cast<unsigned>(Wallet_5)) return 0;
    stl::shared_ptr<QMWallet> wallet = hero->GetWallet(kind);
    if (!wallet) return 0;
    // Counted in signed 64 bits, so that more used slots than the wallet has gives a negative
    // number and not a huge one. With 30 slots and 28 used, 2 are free; a FreeSlot of 3 then
    // brings the warning, yet the item stays usable.
    const long long free =
        static_cast<long long>(wallet->get_SlotCount()) - static_cast<long long>(wallet->get_NumItemSlot());
    // A warning only: the server decides what fits.
    if (free < static_cast<long long>(FreeSlot)) ShowToast("你的背包空间不足");
    return AutoUse ? -1 : 1;
}

// Only the sound belongs to the client, and without an application object it is skipped; the
// result is true either way.
bool Item_Drop_Effector::DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) {
    if (!unit || !goods) return false;
    if (AppDelegate* app = sharedAppDelegate()) {
        const kdx_singlebyte::XString sound = app->getConfig().FindAttribValueEx(itemeffectors_detail::c_OpenBoxSoundKey);
        app->PlaySound(sound.c_str(), false);
    }
    return true;
}

// ---- Item_Pet_Effector ----

Item_Pet_Effector::Item_Pet_Effector()
    : Classify(PetEggClassify_Hatch), PetEgg(), Exp(0), m_pPetAtt() {
    // As desc is filled from the start, GetDescription comes to its own texts only when desc has
    // been emptied since, for instance by loading.
    desc = __language_translate_utf8("获得宠物");
}

REF<ItemEffector> Item_Pet_Effector::Clone() const {
    return CloneKind(*this);
}

signed char Item_Pet_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    Key(load, node, "desc", desc);
    SerializeXmlEnumAtt(load, node, "PetEggClassify", Classify);
    Key(load, node, "PetEgg", PetEgg);
    Key(load, node, "Exp", Exp);
    return 1;
}

REF<PetEggAttribute> Item_Pet_Effector::GetPetAtt() {
    // The record is kept after the first hit, so PetEgg has to be set before the first call;
    // changing it later does not bring another record. A failed lookup is not remembered and is
    // tried again.
    if (m_pPetAtt) return m_pPetAtt;
    m_pPetAtt = AttributeContent::__LoadAttributeList__<PetEggAttribute>("db/PetEggAttribute.xml")
                    .FindAttributeByGuid(PetEgg);
    return m_pPetAtt;
}

// Tests only that a GUID is set, not that the egg table has a record for it.
bool Item_Pet_Effector::IsValid() const {
    return !itemeffectors_detail::IsNullGuid(PetEgg);
}

// Accepts goods without looking at them; the slot and the hero are checked in DoEffector.
int Item_Pet_Effector::TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const {
    if (!unit || !goods) return 0;
    return 1;
}

bool Item_Pet_Effector::DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) {
    if (!unit) return false;
    // Looked up before the branches because both the feeding and the hatching need it.
    const int slot = itemeffectors_detail::FirstBackpackSlot(*unit, goods);
    if (Classify == PetEggClassify_UpgradeFood) {
        AppDelegate* app = sharedAppDelegate();
        CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
        if (!layer) return false;
        AppSceneHooks* hooks = AppDelegate::getSceneHooks();
        // The dialog is opened first, so that there is one in which the egg can be chosen.
        hooks->openPetDialog(layer, 0);
        hooks->choosePetUpgradeEgg(layer, slot);
        return true;
    }
    if (Classify == PetEggClassify_Hatch) {
        stl::shared_ptr<QMHeroUnit> hero = unit->get_Master();
        if (!hero) return false;
        // No backpack goods of this item: nothing to hatch.
        if (slot < 0) return false;
        // The test above matters for this cast: -1 would turn into slot 4294967295.
        return hero->Pet_Hatch(static_cast<unsigned>(slot));
    }
    // An egg of another class has no step on the client.
    return true;
}

kdx_singlebyte::XString Item_Pet_Effector::GetDescription() {
    if (!desc.IsEmpty()) return desc;
    // Eggs not meant for hatching are described by the experience they give, without a look at the
    // egg table.
    if (Classify != PetEggClassify_Hatch) {
        desc = __language_translate_utf8("提供大量宠物经验");
        return desc;
    }
    REF<PetEggAttribute> egg = GetPetAtt();
    if (egg) {
        desc.Format(__language_translate_format_utf8("获得宠物 <%s>"), egg->Name.c_str());
    } else {
        desc = __language_translate_utf8("获得未知宠物");
    }
    return desc;
}

// ---- Item_UseSkill_Effector ----

REF<ItemEffector> Item_UseSkill_Effector::Clone() const {
    return CloneKind(*this);
}

signed char Item_UseSkill_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    Key(load, node, "desc", desc);
    Key(load, node, "Skill", Skill);
    return 1;
}

bool Item_UseSkill_Effector::IsValid() const {
    return !itemeffectors_detail::IsNullGuid(Skill);
}

int Item_UseSkill_Effector::TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const {
    if (!unit || !goods) return 0;
    return 1;
}

// Starts no skill and answers false, whatever the unit and goods are.
bool Item_UseSkill_Effector::DoEffector(QMEquipableUnit*, stl::shared_ptr<QMGoods>) {
    return false;
}

kdx_singlebyte::XString Item_UseSkill_Effector::GetDescription() {
    // The skill table is searched only while desc is empty, so a text from the data replaces the
    // built one.
    if (desc.IsEmpty()) desc = itemeffectors_detail::SkillDescription(Skill, "使用技能<%s>%d级", "使用错误技能");
    return desc;
}

// ---- Item_LearnSkill_Effector ----

REF<ItemEffector> Item_LearnSkill_Effector::Clone() const {
    return CloneKind(*this);
}

signed char Item_LearnSkill_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    Key(load, node, "desc", desc);
    Key(load, node, "Skill", Skill);
    return 1;
}

bool Item_LearnSkill_Effector::IsValid() const {
    return !itemeffectors_detail::IsNullGuid(Skill);
}

// The goods play no part in the answer: the hero's skill subject decides whether this skill can be
// learned, and without that subject the item is refused.
int Item_LearnSkill_Effector::TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods>) const {
    if (!unit) return 0;
    stl::shared_ptr<QMHeroUnit> hero = unit->get_Master();
    if (!hero || !hero->skillSubject) return 0;
    return hero->skillSubject->TestLearnSkill(Skill) ? 1 : 0;
}

bool Item_LearnSkill_Effector::DoEffector(QMEquipableUnit*, stl::shared_ptr<QMGoods>) {
    return true;
}

kdx_singlebyte::XString Item_LearnSkill_Effector::GetDescription() {
    if (desc.IsEmpty()) desc = itemeffectors_detail::SkillDescription(Skill, "学会技能<%s>%d级", "学会错误技能");
    return desc;
}

// ---- Item_GetFashion_Effector ----

REF<ItemEffector> Item_GetFashion_Effector::Clone() const {
    return CloneKind(*this);
}

signed char Item_GetFashion_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    // No desc is read for this kind; while it is empty, GetDescription supplies a fixed text.
    Key(load, node, "FashionType", FashionType);
    return 1;
}

int Item_GetFashion_Effector::TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods>) const {
    if (!unit) return 0;
    stl::shared_ptr<QMHeroUnit> hero = unit->get_Master();
    // The item is usable only once the hero has its fashion subject.
    return hero && hero->fashionSubject ? 1 : 0;
}

bool Item_GetFashion_Effector::DoEffector(QMEquipableUnit*, stl::shared_ptr<QMGoods>) {
    return true;
}

kdx_singlebyte::XString Item_GetFashion_Effector::GetDescription() {
    if (desc.IsEmpty()) desc = __language_translate_utf8("时装道具");
    return desc;
}

// ---- Item_AddState_Effector ----

REF<ItemEffector> Item_AddState_Effector::Clone() const {
    return CloneKind(*this);
}

signed char Item_AddState_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    Key(load, node, "desc", desc);
    SerializeXmlEnumAtt(load, node, "State", State);
    Key(load, node, "Count", Count);
    Key(load, node, "Secs", Secs);
    Key(load, node, "value", value);
    Key(load, node, "Mark", Mark);
    return 1;
}

int Item_AddState_Effector::TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods>) const {
    if (!unit) return 0;
    stl::shared_ptr<QMHeroUnit> hero = unit->get_Master();
    // A hero without the state subject cannot take a state, so the item is refused until there is
    // one.
    return hero && hero->heroStateSubject ? 1 : 0;
}

bool Item_AddState_Effector::DoEffector(QMEquipableUnit*, stl::shared_ptr<QMGoods>) {
    return true;
}

kdx_singlebyte::XString Item_AddState_Effector::GetDescription() {
    if (!desc.IsEmpty()) return desc;
    // The display rows are read only once the table loader has published them.
    const BuffStateShowMap& rows = theAtt.buffStateShows;
    // Asked before the search, so that the map is not searched before it is ready. An unloaded
    // table and an unknown state both end at rows.end() and share one text.
    const bool loaded = theAtt.isGlobalDatabaseLoaded();
    const BuffStateShowMap::const_iterator row = loaded ? rows.find(static_cast<uint32_t>(State)) : rows.end();
    if (row == rows.end()) {
        desc = __language_translate_utf8("获得未知BUFF");
        return desc;
    }
    // The text made for this state and value is preferred; the display row's own text fills in
    // when that is empty.
    kdx_singlebyte::XString text = QMSkillUnit::GetSkillEffectDesc(State, value);
    if (text.IsEmpty()) text.Format(__language_translate_format_utf8("获得BUFF<%s>"), row->second.text2.c_str());
    // Secs 0 adds no duration. Secs 90 appends "，持续1分30秒".
    if (Secs != 0) {
        const kdx_singlebyte::XString duration = ItemDurationText(Secs);
        kdx_singlebyte::XString tail;
        tail.Format(__language_translate_format_utf8("，持续%s"), duration.c_str());
        text += tail;
    }
    // The text is built apart and stored only when complete, since a desc that is not empty is
    // returned as it stands.
    desc = text;
    return desc;
}

// ---- Item_InternalDan_Effector ----

REF<ItemEffector> Item_InternalDan_Effector::Clone() const {
    return CloneKind(*this);
}

signed char Item_InternalDan_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    Key(load, node, "desc", desc);
    Key(load, node, "Buff", Buff);
    Key(load, node, "Odds", Odds);
    Key(load, node, "Exp", Exp);
    Key(load, node, "CombatValue", CombatValue);
    return 1;
}

// A set GUID is enough here; a buff the table does not know shows up only as a fallback text in
// GetDescription.
bool Item_InternalDan_Effector::IsValid() const {
    return !itemeffectors_detail::IsNullGuid(Buff);
}

int Item_InternalDan_Effector::TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods>) const {
    return unit ? 1 : 0;
}

bool Item_InternalDan_Effector::DoEffector(QMEquipableUnit*, stl::shared_ptr<QMGoods>) {
    return true;
}

kdx_singlebyte::XString Item_InternalDan_Effector::GetDescription() {
    if (!desc.IsEmpty()) return desc;
    const BuffAttribute* buff =
        AttributeContent::__LoadAttributeList__<BuffAttribute>("db/BuffAttribute.xml").FindAttributeByGuid(Buff);
    kdx_singlebyte::XString text = buff ? buff->GetDescriptionEx() : kdx_singlebyte::XString(__language_translate_utf8("未知技能"));
    kdx_singlebyte::XString odds;
    // Odds counts tenths of a percent, and the division drops the rest: 255 shows as 25%. The
    // doubled sign in the format prints a single percent sign.
    odds.Format(__language_translate_format_utf8("触发几率%d%%"), static_cast<int>(Odds / 10));
    text += ",";
    text += odds;
    desc = text;
    return desc;
}

// ---- Item_Fragment_Effector ----

REF<ItemEffector> Item_Fragment_Effector::Clone() const {
    return CloneKind(*this);
}

signed char Item_Fragment_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    Key(load, node, "nNum", nNum);
    Key(load, node, "guidItem", guidItem);
    return 1;
}

// The checks run in the order level, number of fragments, target item, space, and the first to
// fail ends the test, so at most one notice appears. An unknown target refuses without a notice.
int Item_Fragment_Effector::TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const {
    if (!unit || !goods || !goods->item) return 0;
    // A unit without an attribute record counts as level 0. An item requiring level 30 is refused
    // at 29 and accepted at 30.
    if (static_cast<long long>(goods->item->RequireLevel) > itemeffectors_detail::UnitLevel(*unit)) {
        ShowToast("级别不够，不能使用");
        return 0;
    }
    // Holding exactly nNum is enough: for 10 needed, 9 are refused and 10 pass.
    if (unit->Wallet_NumOfItem(goods->item) < nNum) {
        ShowToast("碎片个数不足");
        return 0;
    }
    const ItemAttribute* target = itemeffectors_detail::ItemTable().FindAttributeByGuid(guidItem);
    if (!target) return 0;
    // Asks whether one piece of the composed item would fit; an answer other than 0 is taken as no
    // room.
    if (unit->Wallet_TestMergeItem(target, 1) != 0) {
        ShowToast("背包空间不足");
        return 0;
    }
    return 1;
}

bool Item_Fragment_Effector::DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) {
    // The full test is run again at the moment of use. It also proves that unit, goods and item
    // are not null, which the request below relies on.
    if (TestDoEffector(unit, goods) == 0) return false;
    // The server composes; the request names the fragment's own item.
    NetPacket_Guid packet(itemeffectors_detail::c_ComposeFragmentPacket);
    packet.guid = goods->item->Guid;
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
    // False is returned after a sent request too, so the result does not tell whether one went
    // out.
    return false;
}

// ---- Item_Famous_Effector ----

REF<ItemEffector> Item_Famous_Effector::Clone() const {
    return CloneKind(*this);
}

signed char Item_Famous_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    Key(load, node, "guidItem", guidItem);
    Key(load, node, "nValue", nValue);
    return 1;
}

int Item_Famous_Effector::TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const {
    if (!unit || !goods || !goods->item) return 0;
    stl::shared_ptr<QMHeroUnit> hero = unit->get_Master();
    if (!hero || !hero->famousSubject) return 0;
    // The goods object alone does not prove possession, so the unit's wallets are counted as well.
    if (unit->Wallet_NumOfItem(goods->item) == 0) {
        ShowToast("物品个数不足");
        return 0;
    }
    // The item must also be known to the item table under its id; the record found is not used
    // further.
    if (!itemeffectors_detail::ItemTable().FindAttribute(goods->item->ID)) {
        ShowToast("找不到此物品");
        return 0;
    }
    return 1;
}

// Repeats the test and then only reports whether the hero's famous subject is there; nothing is
// sent or changed.
bool Item_Famous_Effector::DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) {
    if (!unit || !goods) return false;
    if (TestDoEffector(unit, goods) == 0) return false;
    stl::shared_ptr<QMHeroUnit> hero = unit->get_Master();
    return hero && hero->famousSubject;
}

// ---- Item_ChangeNameCard_Effector ----

REF<ItemEffector> Item_ChangeNameCard_Effector::Clone() const {
    return CloneKind(*this);
}

signed char Item_ChangeNameCard_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    Key(load, node, "desc", desc);
    return 1;
}

int Item_ChangeNameCard_Effector::TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods>) const {
    return unit ? 1 : 0;
}

// Opens the rename dialog with the card's backpack slot and changes no name itself; a new name
// comes back as packet 390, handled by ProcessPacket_SynchPlayerName. Without a main layer no
// dialog opens, and the answer is still true.
bool Item_ChangeNameCard_Effector::DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) {
    if (!unit) return false;
    const int slot = itemeffectors_detail::FirstBackpackSlot(*unit, goods);
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr) {
        AppDelegate::getSceneHooks()->openChangeNameLayer(layer, slot);
    }
    return true;
}

kdx_singlebyte::XString Item_ChangeNameCard_Effector::GetDescription() {
    // A text from the data wins over this fixed one.
    if (desc.IsEmpty()) desc = __language_translate_utf8("改名卡");
    return desc;
}

}  // namespace Tessarine
