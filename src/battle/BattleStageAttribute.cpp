/*
 * Moves stage, difficulty and scene records between XML and memory, one attribute per field, with
 * the same calls for loading and saving. A scene record also owns rule objects: on load ReadRules
 * takes each rule element's class id, has the matching family create the object and lets it read
 * its own keys. Copying a scene clones those objects, while plain fields are assigned. Flash
 * lists, used by scenes and by an area effector, share one reader that leaves them sorted.
 */
#include "battle/BattleStageAttribute.h"

#include <algorithm>

#include "battle/BattlePassCondition.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace battlestageattribute_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

// The direction comes from load and the converter from the field's type, so the same line reads
// and writes a field and the two cannot drift apart.
template <class T>
void BattleStageAtt(signed char load, XmlNode& node, const char* name, T& value) {
    SerializeXmlAttCvtEx(load, node, name, value, PropertyConvert<T, XString>());
}

// A separate helper, because a list of numbers in one attribute needs the vector converter and not
// the one for single values.
void BattleStageUIntList(signed char load, XmlNode& node, const char* name, std::vector<uint32_t>& value) {
    SerializeXmlAttCvtEx(load, node, name, value, PropertyGridEditor::UIntVectorConvert<XString>());
}

// The class id of a rule element.
unsigned long long RuleClassID(XmlNode& element) {
    // Starts at 0, the id used when the element has no "ID". The load flag is fixed to 1 because
    // this only ever reads: the id must be known before there is an object to load.
    unsigned long long id = 0;
    SerializeXmlAttCvtEx(static_cast<signed char>(1), element, "ID", id);
    return id;
}

}  // namespace battlestageattribute_detail

using battlestageattribute_detail::BattleStageAtt;
using battlestageattribute_detail::BattleStageUIntList;

// ---- MonsterFlashAtt ----

bool MonsterFlashAtt::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    BattleStageAtt(load, node, "M", M);
    BattleStageAtt(load, node, "P", P);
    BattleStageAtt(load, node, "MP", MP);
    BattleStageAtt(load, node, "C", C);
    return true;
}

// Orders by P, highest first: P values 10, 50, 30 become 50, 30, 10. The sort is not stable, so
// entries with equal P may change places and nothing should rely on their file order. The strict
// comparison is required by std::sort; with >= equal entries would break its ordering rule.
void SortMonsterFlashes(std::vector<MonsterFlashAtt>& flashes) {
    std::sort(flashes.begin(), flashes.end(),
              [](const MonsterFlashAtt& a, const MonsterFlashAtt& b) { return a.P > b.P; });
}

void SerializeMonsterFlashes(kdx_singlebyte::XmlNode& node, signed char load, std::vector<MonsterFlashAtt>& flashes) {
    if (load) {
        // Loading replaces the list, so reading a record twice does not double its entries.
        flashes.clear();
        // The search position is passed to each FindNextNode call and must be carried from one to
        // the next, so that the loop moves on through the "Flash" children.
        long pos = 0;
        for (kdx_singlebyte::XmlNode* child = node.FindNextNode(pos, "Flash"); child;
             child = node.FindNextNode(pos, "Flash")) {
            MonsterFlashAtt flash;
            flash.SerializeXml(*child, load);
            flashes.push_back(flash);
        }
        // Sorting comes once, after the last entry, so that users of the list find it in order
        // whatever the file's order was.
        SortMonsterFlashes(flashes);
        return;
    }
    for (MonsterFlashAtt& flash : flashes) {
        // Entries are written in their present order, each into a new child; one whose node cannot
        // be added is skipped and the rest still go out.
        kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString("Flash"));
        if (child) flash.SerializeXml(*child, load);
    }
}

// ---- BattleStageAttribute ----

signed char BattleStageAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    // The base's keys go first, here and in the other records, so the shared part is in place
    // before the record's own fields.
    Attributes::SerializeXml(node, load);
    BattleStageAtt(load, node, "StageIcon", StageIcon);
    BattleStageAtt(load, node, "Desc", Desc);
    BattleStageUIntList(load, node, "DLvels", DLvels);
    BattleStageAtt(load, node, "RefPopulace", RefPopulace);
    return 1;
}

// ---- BattleStageDLevelAttribute ----

BattleStageDLevelAttribute::BattleStageDLevelAttribute()
    : DLevel(BSDL_None),
      Type(BST_Normal),
      CostMoney(0),
      CostEnery(0),
      MinLevel(0),
      Mission(0),
      PreBattle(0),
      PreBattleEv(BE_None),
      MinLevelE(0),
      MissionE(0),
      PreBattleE(0),
      PreBattleEvE(BE_None),
      TimeCondition1(0),
      TimeCondition2(0),
      LifeCondition1(0),
      LifeCondition2(0),
      NormalSet(),
      GoldSet(),
      CostGold(0),
      CostCoin(0),
      CanAddTimes(false),
      FreeAddCondition(0),
      FreeAddTimes(0),
      ItemList(),
      CoinCount(0),
      EXP(0),
      FBP(0),
      FBG(),
      RefPopulace(),
      OwnerStage(0),
      CanAutoFight(false) {}

// Delegates to the default constructor, so both ways of building a record start from the same
// values; the tag has no effect on them.
BattleStageDLevelAttribute::BattleStageDLevelAttribute(_Ctor tag) : BattleStageDLevelAttribute() {
    (void)tag;
}

signed char BattleStageDLevelAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    Attributes::SerializeXml(node, load);
    // Enum fields go through SerializeXmlEnumAtt, not the converter helper used for numbers and
    // texts. A new enum field should follow the same path.
    SerializeXmlEnumAtt(load, node, "DLevel", DLevel);
    BattleStageAtt(load, node, "Desc", Desc);
    SerializeXmlEnumAtt(load, node, "Type", Type);
    BattleStageAtt(load, node, "CostMoney", CostMoney);
    BattleStageAtt(load, node, "CostEnery", CostEnery);
    BattleStageUIntList(load, node, "BattleScens", BattleScens);
    // The four fields from here on have a second set with the suffix E, kept under keys of its
    // own; a change to one set does not reach the other.
    BattleStageAtt(load, node, "MinLevel", MinLevel);
    BattleStageAtt(load, node, "Mission", Mission);
    BattleStageAtt(load, node, "PreBattle", PreBattle);
    SerializeXmlEnumAtt(load, node, "PreBattleEv", PreBattleEv);
    BattleStageAtt(load, node, "MinLevelE", MinLevelE);
    BattleStageAtt(load, node, "MissionE", MissionE);
    BattleStageAtt(load, node, "PreBattleE", PreBattleE);
    SerializeXmlEnumAtt(load, node, "PreBattleEvE", PreBattleEvE);
    BattleStageAtt(load, node, "TimeCondition1", TimeCondition1);
    BattleStageAtt(load, node, "TimeCondition2", TimeCondition2);
    BattleStageAtt(load, node, "LifeCondition1", LifeCondition1);
    BattleStageAtt(load, node, "LifeCondition2", LifeCondition2);
    BattleStageAtt(load, node, "NormalSet", NormalSet);
    BattleStageAtt(load, node, "GoldSet", GoldSet);
    BattleStageAtt(load, node, "CostGold", CostGold);
    BattleStageAtt(load, node, "CostCoin", CostCoin);
    BattleStageAtt(load, node, "CanAddTimes", CanAddTimes);
    BattleStageAtt(load, node, "FreeAddCondition", FreeAddCondition);
    BattleStageAtt(load, node, "FreeAddTimes", FreeAddTimes);
    BattleStageAtt(load, node, "ItemList", ItemList);
    BattleStageAtt(load, node, "CoinCount", CoinCount);
    BattleStageAtt(load, node, "EXP", EXP);
    BattleStageAtt(load, node, "FBP", FBP);
    BattleStageAtt(load, node, "FBG", FBG);
    BattleStageAtt(load, node, "RefPopulace", RefPopulace);
    BattleStageAtt(load, node, "OwnerStage", OwnerStage);
    BattleStageAtt(load, node, "CanAutoFight", CanAutoFight);
    return 1;
}

// ---- BattleSceneAttribute ----

BattleSceneAttribute::BattleSceneAttribute()
    : Animate(),
      CAnimate(),
      BornLocation(0, 0),
      SPS1(),
      SPS2(),
      Count(0),
      NAuto(false),
      Total(0),
      BattleEndClassID(0),
      PassConditionClassID(0),
      SceneArea0ClassID(0),
      SceneArea1ClassID(0) {}

// Leaves the rule objects null and their class ids 0, the same state ReadRules sets before it
// looks for an element.
BattleSceneAttribute::BattleSceneAttribute(_Ctor tag) : BattleSceneAttribute() {
    (void)tag;
}

// A copy gets its own rule objects, so a condition that keeps a built text
// never shares it with another record.
BattleSceneAttribute::BattleSceneAttribute(const BattleSceneAttribute& other) : Attributes(other) {
    *this = other;
}

// Assigns field by field because the rule references must be cloned. A member added to the class
// has to be added here too; the copy constructor also relies on this operator, so a forgotten one
// would be lost in every copy.
BattleSceneAttribute& BattleSceneAttribute::operator=(const BattleSceneAttribute& other) {
    // Assigning a record to itself would otherwise replace its rule objects with fresh clones,
    // leaving pointers to the old ones out of date.
    if (this == &other) return *this;
    Attributes::operator=(other);
    BGScene = other.BGScene;
    Refs = other.Refs;
    ExtraM = other.ExtraM;
    Roles = other.Roles;
    Animate = other.Animate;
    CAnimate = other.CAnimate;
    BornLocation = other.BornLocation;
    SPS1 = other.SPS1;
    SPS2 = other.SPS2;
    Count = other.Count;
    NAuto = other.NAuto;
    Total = other.Total;
    // The target's old object is replaced even when the source has none, so no rule is left over
    // from before. The class id is copied on its own, since it can be set while the object is
    // null.
    BattleEnd = other.BattleEnd ? other.BattleEnd->Clone() : REF<BattleEndEffector>();
    BattleEndClassID = other.BattleEndClassID;
    PassCondition = other.PassCondition ? other.PassCondition->Clone() : REF<BattlePassCondition>();
    PassConditionClassID = other.PassConditionClassID;
    SceneArea0 = other.SceneArea0 ? other.SceneArea0->Clone() : REF<BattleHeroInAreaEffector>();
    SceneArea0ClassID = other.SceneArea0ClassID;
    SceneArea1 = other.SceneArea1 ? other.SceneArea1->Clone() : REF<BattleHeroInAreaEffector>();
    SceneArea1ClassID = other.SceneArea1ClassID;
    Flash = other.Flash;
    return *this;
}

BattleSceneAttribute::~BattleSceneAttribute() {}

signed char BattleSceneAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    Attributes::SerializeXml(node, load);
    BattleStageAtt(load, node, "BGScene", BGScene);
    BattleStageAtt(load, node, "Refs", Refs);
    BattleStageAtt(load, node, "ExtraM", ExtraM);
    BattleStageAtt(load, node, "Roles", Roles);
    BattleStageAtt(load, node, "Animate", Animate);
    BattleStageAtt(load, node, "CAnimate", CAnimate);
    BattleStageAtt(load, node, "BornLocation", BornLocation);
    BattleStageAtt(load, node, "SPS1", SPS1);
    BattleStageAtt(load, node, "SPS2", SPS2);
    BattleStageAtt(load, node, "Count", Count);
    BattleStageAtt(load, node, "NAuto", NAuto);
    BattleStageAtt(load, node, "Total", Total);
    // Rules are built only on load, as creating objects makes no sense while writing; on a save
    // this step is passed over.
    if (load) ReadRules(node);
    SerializeMonsterFlashes(node, load, Flash);
    return 1;
}

// Each rule is reset, looked up, created and loaded in that order. The class id member is filled
// even if no object can be made, so a null object with a non-zero id means the element named an
// unknown kind, and both empty means there was no element or no id.
void BattleSceneAttribute::ReadRules(kdx_singlebyte::XmlNode& node) {
    using battlestageattribute_detail::RuleClassID;
    using kdx_singlebyte::XmlNode;
    const signed char load = 1;

    // The reset comes before the search, so reloading from a node without this element does not
    // keep the earlier rule.
    BattleEnd = nullptr;
    BattleEndClassID = 0;
    if (XmlNode* element = node.FindFirstNode("BattleEnd")) {
        BattleEndClassID = RuleClassID(*element);
        BattleEnd = BattleEndEffector::CreateEffector(BattleEndClassID);
        if (BattleEnd) {
            BattleEnd->SerializeXml(*element, load);
            // Set after SerializeXml, which reads "ID" into the same field; this way the object
            // ends up with exactly the id it was created from.
            BattleEnd->ClassID = BattleEndClassID;
        }
    }

    PassCondition = nullptr;
    PassConditionClassID = 0;
    if (XmlNode* element = node.FindFirstNode("PassCondition")) {
        PassConditionClassID = RuleClassID(*element);
        PassCondition = BattlePassCondition::CreateCondition(PassConditionClassID);
        if (PassCondition) {
            PassCondition->SerializeXml(*element, load);
            PassCondition->ClassID = PassConditionClassID;
        }
    }

    // Both areas are cleared before the early return below, or a reload without "SceneArea0" would
    // keep old effectors.
    SceneArea0 = nullptr;
    SceneArea0ClassID = 0;
    SceneArea1 = nullptr;
    SceneArea1ClassID = 0;
    XmlNode* area0 = node.FindFirstNode("SceneArea0");
    if (!area0) return;  // without a first area the second is never armed
    SceneArea0ClassID = RuleClassID(*area0);
    SceneArea0 = BattleHeroInAreaEffector::CreateEffector(SceneArea0ClassID);
    if (SceneArea0) {
        SceneArea0->SerializeXml(*area0, load);
        SceneArea0->ClassID = SceneArea0ClassID;
    }
    // Reached whenever the first element exists, even if its id gave no object: an unknown kind in
    // "SceneArea0" does not stop "SceneArea1" from loading.
    if (XmlNode* area1 = node.FindFirstNode("SceneArea1")) {
        SceneArea1ClassID = RuleClassID(*area1);
        SceneArea1 = BattleHeroInAreaEffector::CreateEffector(SceneArea1ClassID);
        if (SceneArea1) {
            SceneArea1->SerializeXml(*area1, load);
            SceneArea1->ClassID = SceneArea1ClassID;
        }
    }
}

}  // namespace Tessarine
