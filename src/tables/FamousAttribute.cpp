/*
 * Moves the famous, formation, helper and achievement records between XML elements and their
 * fields, and answers a few lookups on the famous and formation ones. Each SerializeXml serves
 * both directions: bRead picks reading or writing, and the same list of keys is walked either way,
 * so the two cannot drift apart. Single values go through the typed Move helpers, lists through
 * MoveChildren with one child element per entry, and the bonus block through MoveBattleBlock. The
 * key strings are the stored format, so renaming one cuts the field off from data already written
 * under the old name.
 */
#include "tables/FamousAttribute.h"

#include <cstdio>

#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace famousattribute_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

// The converter's result is handed back, but the record methods below ignore it and return 1
// themselves, so one attribute's outcome does not stop those after it.
inline signed char MoveUInt(signed char bRead, XmlNode& node, const char* key, uint32_t& value) {
    return SerializeXmlAttCvtEx(bRead, node, key, value, PropertyConvert<unsigned int, XString>());
}
inline signed char MoveInt(signed char bRead, XmlNode& node, const char* key, int32_t& value) {
    return SerializeXmlAttCvtEx(bRead, node, key, value, PropertyConvert<int, XString>());
}
inline signed char MoveGuid(signed char bRead, XmlNode& node, const char* key, _GUID& value) {
    return SerializeXmlAttCvtEx(bRead, node, key, value, PropertyConvert<_GUID, XString>());
}
inline signed char MoveText(signed char bRead, XmlNode& node, const char* key, XString& value) {
    return SerializeXmlAttCvtEx(bRead, node, key, value, PropertyConvert<XString, XString>());
}

// Every child of that name in document order (reading), or one new child per
// entry (writing); move(entry, child) carries one entry's keys.
template <class E, class Move>
void MoveChildren(signed char bRead, XmlNode& node, const char* name, std::vector<E>& list, Move move) {
    // The list is cleared before reading, so a second read of a record replaces its entries
    // instead of adding to them, and an element without such children leaves it empty.
    if (bRead) {
        list.clear();
        long pos = 0;
        while (XmlNode* child = node.FindNextNode(pos, name)) {
            // The entry goes into the list first and is then filled in place. It stays there
            // whatever move finds in the child, so the list has as many entries as there are
            // children of that name.
            list.emplace_back();
            move(list.back(), *child);
        }
        return;
    }
    for (E& entry : list) {
        XmlNode* child = node.AddNode(XString(name));
        // An entry whose child could not be added is skipped and the rest are still written.
        if (child) move(entry, *child);
    }
}

// The bonus block of a record in its first "BD" child, with the role and the
// primary stats; a written child that stayed empty is removed again.
void MoveBattleBlock(signed char bRead, XmlNode& node, BattleData& bd) {
    // Role and hero stats share one child and are moved in the same order both ways. When reading,
    // a missing child zeroes the block, so bonuses from an earlier read do not linger.
    if (bRead) {
        XmlNode* child = node.FindFirstNode("BD");
        if (child) {
            bd.SerializeRoleXml(*child, bRead);
            bd.SerializeHeroXml(*child, bRead);
        } else {
            bd.Zero();
        }
        return;
    }
    XmlNode* child = node.AddNode(XString("BD"));
    if (!child) return;
    bd.SerializeRoleXml(*child, bRead);
    bd.SerializeHeroXml(*child, bRead);
    // This has to come after both stat calls, since only then is it known whether the child
    // received anything. The child pointer must not be used after it.
    node.DelNodeIfEmpty(child);
}

// "<prefix><n>" for n from first to first + count - 1.
void MoveNumberedUInts(signed char bRead, XmlNode& node, const char* prefix, int first, int count, uint32_t* values) {
    // The values array must hold at least count elements. With prefix "nRandEvent", first 0 and
    // count 4 the keys run from nRandEvent0 to nRandEvent3. The buffer fits the prefixes used
    // here, and snprintf would cut a longer key short, not overrun it.
    char key[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(key, sizeof(key), "%s%d", prefix, first + i);
        MoveUInt(bRead, node, key, values[i]);
    }
}

}  // namespace famousattribute_detail

// ---- FamousAttribute ----

FamousAttribute::FamousAttribute() : FamousAttribute(_Ctor()) {}

// Does the work for the default constructor too, so a new field needs its starting value only
// here.
FamousAttribute::FamousAttribute(_Ctor tag)
    : Attributes(tag), ICONWAYS(), Relation(0), Quality(0), Experience(0), Exchange(0), UseGold(0), Reputation(0),
      MaxReputation(0), nRandGoods(0), nRandEvent{0, 0, 0, 0}, nRandFamousSuccess(0), nVisitAddSpeedGold(0),
      nStartMoney(0), nEndMoney(0), nChaoDai(0), nTime(0), Like(), sSdesc(), m_nID(0), m_nType(0), nState(0),
      nStateValue{0, 0, 0, 0, 0}, m_Animate(), m_FamousAnimate(), sFindStr(), ItemGuids(), FamousGuids(),
      GoodsVect(), SkillGoods(), BD() {}

signed char FamousAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace famousattribute_detail;
    SerializeXmlBaseFields(node, bRead, "ID", true);
    MoveUInt(bRead, node, "Relation", Relation);
    MoveUInt(bRead, node, "Quality", Quality);
    MoveUInt(bRead, node, "Experience", Experience);
    MoveUInt(bRead, node, "Exchange", Exchange);
    MoveUInt(bRead, node, "UseGold", UseGold);
    MoveUInt(bRead, node, "Reputation", Reputation);
    MoveUInt(bRead, node, "MaxReputation", MaxReputation);
    MoveText(bRead, node, "Like", Like);
    MoveText(bRead, node, "sSdesc", sSdesc);
    MoveUInt(bRead, node, "nRandGoods", nRandGoods);
    MoveNumberedUInts(bRead, node, "nRandEvent", 0, 4, nRandEvent);
    MoveUInt(bRead, node, "nRandFamousSuccess", nRandFamousSuccess);
    MoveUInt(bRead, node, "nVisitAddSpeedGold", nVisitAddSpeedGold);
    MoveUInt(bRead, node, "nStartMoney", nStartMoney);
    MoveUInt(bRead, node, "nEndMoney", nEndMoney);
    MoveUInt(bRead, node, "nChaoDai", nChaoDai);
    MoveUInt(bRead, node, "nTime", nTime);
    MoveUInt(bRead, node, "m_nID", m_nID);
    MoveUInt(bRead, node, "m_nType", m_nType);
    MoveUInt(bRead, node, "nState", nState);
    MoveNumberedUInts(bRead, node, "nStateValue", 0, 5, nStateValue);
    // These keys count from 1 while the array counts from 0, so m_Animate1 fills m_Animate[0]. The
    // numbered keys above count from 0 like their arrays.
    MoveGuid(bRead, node, "m_Animate1", m_Animate[0]);
    MoveGuid(bRead, node, "m_Animate2", m_Animate[1]);
    MoveGuid(bRead, node, "m_Animate3", m_Animate[2]);
    MoveGuid(bRead, node, "m_Animate4", m_Animate[3]);
    MoveGuid(bRead, node, "m_FamousAnimate", m_FamousAnimate);
    MoveText(bRead, node, "sFindStr", sFindStr);

    // Each kind of child in document order, the kinds in this fixed order
    // whatever order the element has them in.
    MoveChildren(bRead, node, "itemGUID", ItemGuids, [bRead](FamousGiftItem& e, XmlNode& child) {
        MoveGuid(bRead, child, "GuidItem", e.GuidItem);
        MoveUInt(bRead, child, "Relation", e.Relation);
        MoveUInt(bRead, child, "Gold", e.Gold);
    });
    MoveChildren(bRead, node, "skillgoods", SkillGoods, [bRead](FamousSkillGoods& e, XmlNode& child) {
        MoveGuid(bRead, child, "goodguid", e.goodguid);
        MoveGuid(bRead, child, "skillguid", e.skillguid);
        MoveUInt(bRead, child, "nGoodsNum", e.nGoodsNum);
    });
    MoveChildren(bRead, node, "goodsvect", GoodsVect, [bRead](FamousGoods& e, XmlNode& child) {
        MoveGuid(bRead, child, "goodguid", e.goodguid);
        MoveUInt(bRead, child, "nNum", e.nNum);
        MoveUInt(bRead, child, "nType", e.nType);
        MoveUInt(bRead, child, "nMin", e.nMin);
        MoveUInt(bRead, child, "nMax", e.nMax);
    });
    // The entries are bare GUIDs, so each child carries a single key.
    MoveChildren(bRead, node, "FamousGuidVect", FamousGuids,
                 [bRead](_GUID& e, XmlNode& child) { MoveGuid(bRead, child, "GuidFamous", e); });
    MoveBattleBlock(bRead, node, BD);
    MoveText(bRead, node, "ICONWAYS", ICONWAYS);
    return 1;
}

// States 0 and 1 share the first animation, then 2, 3 and 4 take slots 1, 2 and 3; a higher state
// gives an empty GUID. State 0 must be caught first, because state - 1 would wrap around on an
// unsigned value.
_GUID FamousAttribute::GetStateAnimate(uint32_t state) const {
    if (state <= 1) return m_Animate[0];
    if (state <= 4) return m_Animate[state - 1];
    return _GUID();
}

// Unlike the animations, each state from 0 to 4 has its own slot: state 4 reads nStateValue[4]
// here but m_Animate[3] above. A higher state gives 0.
uint32_t FamousAttribute::GetStateValue(uint32_t state) const {
    return state < 5 ? nStateValue[state] : 0;
}

// ---- FormationAttribute ----

FormationAttribute::FormationAttribute() : FormationAttribute(_Ctor()) {}

FormationAttribute::FormationAttribute(_Ctor tag)
    : Attributes(tag), strFormationName(), Icon(), nLv(0), Members(), BD(), nextFormation(), nQuality(0),
      FormationLev1() {}

signed char FormationAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace famousattribute_detail;
    SerializeXmlBaseFields(node, bRead, "ID", true);
    MoveText(bRead, node, "strFormationName", strFormationName);
    MoveText(bRead, node, "Icon", Icon);
    MoveUInt(bRead, node, "nLv", nLv);
    MoveUInt(bRead, node, "nQuality", nQuality);
    MoveGuid(bRead, node, "nextFormation", nextFormation);
    MoveGuid(bRead, node, "FormationLev1", FormationLev1);
    MoveBattleBlock(bRead, node, BD);
    MoveChildren(bRead, node, "FamousFormation", Members, [bRead](FamousFormationMember& e, XmlNode& child) {
        MoveGuid(bRead, child, "GUID", e.GUID);
        MoveUInt(bRead, child, "state", e.state);
    });
    return 1;
}

// Positions run from 1 to BDC_Count. The range is tested on the unsigned value before the cast, so
// a huge index cannot turn into a negative int. A position out of range, or one without a pair,
// gives a default point.
TPoint<long> FormationAttribute::getValueByIndex(unsigned long index) const {
    if (index < 1 || index > static_cast<unsigned long>(BDC_Count)) return TPoint<long>();
    const TPoint<long>* pair = BD.Pair(static_cast<int>(index));
    return pair ? *pair : TPoint<long>();
}

// Lists, in rising order, the positions whose pair has a non-zero half, ready to pass to
// getValueByIndex. A pair of (5, 0) is listed and one of (0, 0) is not. The pair skipped here can
// still be asked for by its index.
std::vector<uint32_t> FormationAttribute::getValueIndex() const {
    std::vector<uint32_t> positions;
    for (int i = 1; i <= BDC_Count; ++i) {
        // The magic attack pair is never listed.
        if (i == BDC_MagicDamage) continue;
        const TPoint<long>* pair = BD.Pair(i);
        if (pair && (pair->x != 0 || pair->y != 0)) positions.push_back(static_cast<uint32_t>(i));
    }
    return positions;
}

// ---- Helper pages ----

signed char HelperOptionUnit::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    famousattribute_detail::MoveGuid(bRead, node, "OptionGrid", OptionGrid);
    return 1;
}

signed char HelperAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace famousattribute_detail;
    SerializeXmlBaseFields(node, bRead, "ID", true);
    MoveChildren(bRead, node, "Options", Options, [bRead](REF<HelperOptionUnit>& e, XmlNode& child) {
        // MoveChildren has only appended a default reference, so reading must create the object
        // before filling it. When writing, a null entry is passed over, though its child element
        // has already been added and stays without keys.
        if (bRead) e.CreateInstance();
        if (e) e->SerializeXml(child, bRead);
    });
    return 1;
}

signed char HelperOptionAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace famousattribute_detail;
    SerializeXmlBaseFields(node, bRead, "ID", true);
    SerializeXmlEnumAtt(bRead, node, "Classify", Classify);
    MoveText(bRead, node, "Icon", Icon);
    MoveText(bRead, node, "Des", Des);
    return 1;
}

// ---- Achievements ----

// Every number is zeroed, the target values too, so a step made by the
// achievement subject never carries stray values.
Achievement_SubAttribute::Achievement_SubAttribute() : Achievement_SubAttribute(_Ctor()) {}

Achievement_SubAttribute::Achievement_SubAttribute(_Ctor tag)
    : Attributes(tag), Num(0), SpecialValue(0), Monster(), BattleStage(0), Gold(0), good1(), good1Num(0), good2(),
      Coin(0), Drug(0), Potential(0) {}

// A step moves only its name from the base fields, under a lower-case key, and does not call
// SerializeXmlBaseFields as the other records do. Its numbers are signed, hence MoveInt.
signed char Achievement_SubAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace famousattribute_detail;
    MoveText(bRead, node, "name", Name);
    MoveInt(bRead, node, "Num", Num);
    MoveInt(bRead, node, "SpecialValue", SpecialValue);
    MoveGuid(bRead, node, "Monster", Monster);
    MoveInt(bRead, node, "BattleStage", BattleStage);
    MoveInt(bRead, node, "Gold", Gold);
    MoveGuid(bRead, node, "good1", good1);
    MoveInt(bRead, node, "good1Num", good1Num);
    MoveGuid(bRead, node, "good2", good2);
    MoveInt(bRead, node, "Coin", Coin);
    MoveInt(bRead, node, "Drug", Drug);
    MoveInt(bRead, node, "Potential", Potential);
    return 1;
}

AchievementAttribute::AchievementAttribute() : AchievementAttribute(_Ctor()) {}

AchievementAttribute::AchievementAttribute(_Ctor tag)
    : Attributes(tag), group(Achievement_Group_None), type(Achievement_Type_None), OrderId(0), Steps() {}

AchievementAttribute::AchievementAttribute(const AchievementAttribute& other)
    : Attributes(other), group(other.group), type(other.type), OrderId(other.OrderId), Steps(other.Steps) {}

// The base fields are copied one by one here, while the copy constructor hands the whole base
// over. A new field in this class must be added in both places, and one added to the base needs a
// line here.
AchievementAttribute& AchievementAttribute::operator=(const AchievementAttribute& other) {
    if (this == &other) return *this;
    ID = other.ID;
    Guid = other.Guid;
    Name = other.Name;
    group = other.group;
    type = other.type;
    OrderId = other.OrderId;
    Steps = other.Steps;
    return *this;
}

signed char AchievementAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace famousattribute_detail;
    // The key is "Id" here, not "ID" as in the other records.
    SerializeXmlBaseFields(node, bRead, "Id", true);
    SerializeXmlEnumAtt(bRead, node, "type", type);
    SerializeXmlEnumAtt(bRead, node, "group", group);
    MoveInt(bRead, node, "OrderId", OrderId);
    // Steps keep the document order of the "node" children, and each is created before it is
    // filled, as with the helper options.
    MoveChildren(bRead, node, "node", Steps, [bRead](REF<Achievement_SubAttribute>& e, XmlNode& child) {
        if (bRead) e.CreateInstance();
        if (e) e->SerializeXml(child, bRead);
    });
    return 1;
}

}  // namespace Tessarine
